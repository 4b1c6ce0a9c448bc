#include "core/ocr/ocr_image.h"

#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <cstddef>
#include <functional>

#include "core/base/errors.h"
#include "core/base/paths.h"
#include "core/ocr/recognise.h"

namespace vantu::ocr {
namespace {

// Numbers the page files of this process; with the process id it makes every name unique.
std::atomic<std::size_t> IMAGE_COUNTER{0};

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kPngSignatureSize = 8;

// Deletes the page file when the call ends, however it ends; a failed delete is of no concern to
// the caller.
class FileRemover {
 public:
  explicit FileRemover(QString path) : m_path(std::move(path)) {}
  ~FileRemover() { QFile::remove(m_path); }
  FileRemover(const FileRemover&) = delete;
  FileRemover& operator=(const FileRemover&) = delete;

 private:
  QString m_path;
};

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
  const FileRemover remover(path);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body) != body.size() ||
      !file.flush()) {
    throw Error("cannot write the page image: " + file.errorString().toStdString());
  }
  file.close();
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
