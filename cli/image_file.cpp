#include "cli/image_file.h"

#include <sys/stat.h>

#include <QFile>
#include <QImageReader>
#include <cerrno>

#include "core/base/errors.h"
#include "core/base/files.h"
#include "core/ocr/recognise.h"

namespace vantu::cli {

QString image_file_problem(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
    return QString::fromStdString(files::os_error_text(errno));
  }
  if (S_ISDIR(info.st_mode)) return QString::fromStdString(files::os_error_text(EISDIR));
  if (info.st_size == 0) return QStringLiteral("the file is empty");
  QImageReader reader(path);
  if (!reader.canRead()) return QStringLiteral("not an image: ") + reader.errorString();
  return {};
}

std::vector<ocr::OcrLineOut> recognise_file(const QString& path) {
  try {
    return ocr::recognise(path);
  } catch (const Error& e) {
    const QString problem = image_file_problem(path);
    if (problem.isEmpty()) throw;
    throw Error(QStringLiteral("cannot read %1 (%2). ").arg(path, problem).toStdString() +
                e.message());
  }
}

}  // namespace vantu::cli
