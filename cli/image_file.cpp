/*
 * Decides whether a file can be read as an image by looking at its file status and header, without
 * decoding pixels. The size lookup turns an unreadable header into an error. Recognition runs
 * first and asks for a diagnosis only after it has failed.
 */
#include "cli/image_file.h"

#include <leptonica/allheaders.h>
#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#include <optional>

#include "core/base/errors.h"
#include "core/base/files.h"
#include "core/ocr/recognise.h"

namespace vantu::cli {
namespace {

constexpr char kUnknownFormat[] = "unknown image format";

// The size in the image's header, or nothing when the image library cannot read the header. The
// library reports its own failures on standard error; here the caller words them.
std::optional<QSize> header_size(const QString& path) {
  // This setting is global to the library and stays in force after the call.
  setMsgSeverity(L_SEVERITY_NONE);
  l_int32 format = 0, width = 0, height = 0;
  // The library returns 0 on success.
  if (pixReadHeader(QFile::encodeName(path).constData(), &format, &width, &height, nullptr, nullptr,
                    nullptr) != 0 ||
      width <= 0 || height <= 0) {
    return std::nullopt;
  }
  return QSize(width, height);
}

}  // namespace

// The checks run from general to specific, so an empty file is reported as empty and not as an
// unknown format.
QString image_file_problem(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
    return QString::fromStdString(files::os_error_text(errno));
  }
  if (S_ISDIR(info.st_mode)) return QString::fromStdString(files::os_error_text(EISDIR));
  if (info.st_size == 0) return QStringLiteral("the file is empty");
  if (!header_size(path)) return QStringLiteral("not an image: ") + kUnknownFormat;
  return {};
}

QSize image_size(const QString& path) {
  const auto size = header_size(path);
  if (!size) throw Error("cannot read " + path.toStdString() + ": " + kUnknownFormat);
  return *size;
}

std::vector<ocr::OcrLineOut> recognise_file(const QString& path) {
  try {
    return ocr::recognise(path);
  } catch (const Error& e) {
    const QString problem = image_file_problem(path);
    // With nothing visibly wrong, the original error goes on unchanged.
    if (problem.isEmpty()) throw;
    // Both markers are filled in one pass, so a path containing "%2" is kept as it is.
    throw Error(QStringLiteral("cannot read %1 (%2). ").arg(path, problem).toStdString() +
                e.message());
  }
}

}  // namespace vantu::cli
