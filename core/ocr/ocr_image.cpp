/*
 * The signature is checked before anything is written, so a refused body never reaches the disk or
 * the recogniser.
 */
#include "core/ocr/ocr_image.h"

#include <optional>

#include "core/base/errors.h"
#include "core/base/scratch_file.h"

namespace vantu::ocr {
namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kPngSignatureSize = 8;

}  // namespace

std::vector<OcrLineOut> ocr_image(const QByteArray& body, Recogniser& recogniser) {
  if (body.size() <= kPngSignatureSize ||
      !body.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureSize))) {
    throw Error("The page image is not a PNG");
  }
  // The page file goes when the call ends, however it ends.
  const QString dir = scratch_dir("documents");
  // Declared outside the try so that the file outlives it and is still there while the recogniser
  // reads; only a failed write gets the prefix below.
  std::optional<ScratchFile> page;
  try {
    page.emplace(dir, "page-", ".png", body);
  } catch (const Error& e) {
    throw Error("cannot write the page image: " + e.message());
  }
  return recogniser.recognise(page->path());
}

}  // namespace vantu::ocr
