#include "core/ocr/ocr_image.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <atomic>
#include <cstddef>
#include <functional>

#include "core/base/errors.h"
#include "core/base/files.h"
#include "core/base/paths.h"
#include "core/ocr/recognise.h"

namespace vantu::ocr {
namespace {

// Numbers the page files of this process; with the process id it makes every name unique.
std::atomic<std::size_t> IMAGE_COUNTER{0};

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kPngSignatureSize = 8;

std::vector<OcrLineOut> recognise_page(
    const QByteArray& body, const std::function<std::vector<OcrLineOut>(const QString&)>& read) {
  if (body.size() <= kPngSignatureSize ||
      !body.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureSize))) {
    throw Error("The page image is not a PNG");
  }
  const QString dir = paths::cache_dir() + "/documents";
  paths::make_dirs(dir);
  const std::size_t number = IMAGE_COUNTER.fetch_add(1, std::memory_order_seq_cst);
  const QString path = QString("%1/page-%2-%3.png")
                           .arg(dir)
                           .arg(QCoreApplication::applicationPid())
                           .arg(static_cast<qulonglong>(number));
  // The page file goes when the call ends, however it ends, a half-written one included.
  const auto remove_page = qScopeGuard([&path] { QFile::remove(path); });
  try {
    files::write_file(path, body, 0666);
  } catch (const Error& e) {
    throw Error("cannot write the page image: " + e.message());
  }
  return read(path);
}

}  // namespace

std::vector<OcrLineOut> ocr_image(const QByteArray& body) {
  return recognise_page(body, [](const QString& path) { return recognise(path); });
}

std::vector<OcrLineOut> ocr_image(const QByteArray& body, const QString& tool_path) {
  return recognise_page(body, [&](const QString& path) { return recognise(tool_path, path); });
}

}  // namespace vantu::ocr
