/*
 * Checks that a body looks like a PNG, writes it to a scratch file and hands that file's path to
 * recognise; both public overloads share this path and differ only in which tool they run.
 */
#include "core/ocr/ocr_image.h"

#include <functional>
#include <optional>

#include "core/base/errors.h"
#include "core/base/scratch_file.h"
#include "core/ocr/recognise.h"

namespace vantu::ocr {
namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kPngSignatureSize = 8;

std::vector<OcrLineOut> recognise_page(
    const QByteArray& body, const std::function<std::vector<OcrLineOut>(const QString&)>& read) {
  if (body.size() <= kPngSignatureSize ||
      !body.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureSize))) {
    throw Error("The page image is not a PNG");
  }
  // The page file goes when the call ends, however it ends.
  const QString dir = scratch_dir("documents");
  // The optional lets the file be created inside the try yet outlive it, so it still exists while
  // read runs. Errors thrown by read stay outside the try and keep their own message.
  std::optional<ScratchFile> page;
  try {
    page.emplace(dir, "page-", ".png", body);
  } catch (const Error& e) {
    throw Error("cannot write the page image: " + e.message());
  }
  return read(page->path());
}

}  // namespace

std::vector<OcrLineOut> ocr_image(const QByteArray& body) {
  return recognise_page(body, [](const QString& path) { return recognise(path); });
}

std::vector<OcrLineOut> ocr_image(const QByteArray& body, const QString& tool_path) {
  return recognise_page(body, [&](const QString& path) { return recognise(tool_path, path); });
}

}  // namespace vantu::ocr
