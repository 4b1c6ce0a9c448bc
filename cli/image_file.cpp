#include "cli/image_file.h"

#include <leptonica/allheaders.h>
#include <sys/stat.h>

#include <QFile>
#include <QLibrary>
#include <cerrno>
#include <mutex>
#include <optional>

#include "core/base/errors.h"
#include "core/base/files.h"

namespace vantu::cli {
namespace {

constexpr char kUnknownFormat[] = "unknown image format";

// The image library and the image libraries behind it are loaded by the commands that read an
// image only: linked in, they cost every command a millisecond at start.
struct ImageLibrary {
  decltype(&setMsgSeverity) set_severity = nullptr;
  decltype(&pixReadHeader) read_header = nullptr;
};

// Throws Error "cannot load the image library: …" when it is missing. Thread-safe.
const ImageLibrary& image_library() {
  static std::once_flag once;
  static ImageLibrary library;
  static std::string problem;
  std::call_once(once, [] {
    // The major version is the one of the headers this file is built with.
    QLibrary lept("lept", 5);
    if (lept.load()) {
      library.set_severity =
          reinterpret_cast<decltype(&setMsgSeverity)>(lept.resolve("setMsgSeverity"));
      library.read_header =
          reinterpret_cast<decltype(&pixReadHeader)>(lept.resolve("pixReadHeader"));
    }
    if (!library.set_severity || !library.read_header) problem = lept.errorString().toStdString();
    // The library stays loaded for the life of the process: QLibrary does not unload it here.
  });
  if (!library.read_header) throw Error("cannot load the image library: " + problem);
  return library;
}

// The size in the image's header, or nothing when the image library cannot read the header. The
// library reports its own failures on standard error; here the caller words them.
std::optional<QSize> header_size(const QString& path) {
  const ImageLibrary& lept = image_library();
  lept.set_severity(L_SEVERITY_NONE);
  l_int32 format = 0, width = 0, height = 0;
  if (lept.read_header(QFile::encodeName(path).constData(), &format, &width, &height, nullptr,
                       nullptr, nullptr) != 0 ||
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

std::vector<ocr::OcrLineOut> recognise_file(const QString& path, ocr::Recogniser& recogniser) {
  try {
    return recogniser.recognise(path);
  } catch (const Error& e) {
    const QString problem = image_file_problem(path);
    if (problem.isEmpty()) throw;
    throw Error(QStringLiteral("cannot read %1 (%2). ").arg(path, problem).toStdString() +
                e.message());
  }
}

}  // namespace vantu::cli
