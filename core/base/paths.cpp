/*
 * Derives the per-user folders from the environment and the helper paths from the running
 * executable, and creates folders on request. Nothing is cached, so each call reads the
 * environment or the file system again. The functions that return paths create nothing; a caller
 * passes the result to make_private_dir or make_dirs first.
 */
#include "core/base/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <filesystem>

#include "core/base/errors.h"
#include "core/base/files.h"

namespace vantu::paths {
namespace {

// The XDG base directory rule: the variable when it holds an absolute path, else HOME joined
// with the fallback.
QString xdg_dir(const char* variable, const char* fallback, const char* what) {
  QString dir = qEnvironmentVariable(variable);
  // A relative value counts as unset: XDG_DATA_HOME=data with HOME=/home/u gives
  // /home/u/.local/share/app.vantu.
  if (dir.isEmpty() || QDir::isRelativePath(dir)) {
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) throw Error(std::string("the per-user ") + what + " directory is unknown");
    dir = home + "/" + fallback;
  }
  return QDir::cleanPath(dir) + "/" + kAppId;
}

}  // namespace

QString data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share", "data"); }

QString cache_dir() { return xdg_dir("XDG_CACHE_HOME", ".cache", "cache"); }

QString executable_dir() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw Error(error.message());
  return QString::fromStdString(exe.parent_path().string());
}

QString helper(const QString& name) {
  const QString dir = executable_dir();
  // From /usr/bin this gives /usr/lib/vantu.
  const QString installed = QDir::cleanPath(dir + "/" + kInstalledHelperDir);
  return (QFileInfo(installed).isDir() ? installed : dir) + "/" + name;
}

void make_private_dir(const QString& dir) {
  constexpr mode_t kPrivate = 0700;
  QString so_far;
  // The walk starts at the root, so `dir` must be absolute: /a/b tries /a, then /a/b. Parents that
  // exist keep their mode; only the last folder is checked and changed below.
  for (const QString& part : QDir::cleanPath(dir).split('/', Qt::SkipEmptyParts)) {
    so_far += '/' + part;
    if (::mkdir(QFile::encodeName(so_far).constData(), kPrivate) != 0 && errno != EEXIST) {
      throw Error(files::os_error_text(errno));
    }
  }
  // The folder is opened without following a link, so the mode is set on the folder itself and
  // never on whatever a planted link points at.
  const QByteArray native = QFile::encodeName(QDir::cleanPath(dir));
  const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Saved because the lstat below may overwrite errno.
    const int error = errno;
    struct stat link {};
    if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
      throw Error(dir.toStdString() + " is a symbolic link, not a folder of Vantu's own");
    }
    throw Error(files::os_error_text(error));
  }
  struct stat info {};
  // Problems are collected rather than thrown so that the descriptor is closed on every path.
  std::string problem;
  if (::fstat(fd, &info) != 0) {
    problem = files::os_error_text(errno);
  } else if (info.st_uid != ::geteuid()) {
    // The mask includes the setuid, setgid and sticky bits, so 01700 is also reset to 0700.
    problem = dir.toStdString() + " belongs to another user";
  } else if ((info.st_mode & 07777) != kPrivate && ::fchmod(fd, kPrivate) != 0) {
    problem = files::os_error_text(errno);
  }
  ::close(fd);
  if (!problem.empty()) throw Error(problem);
}

void make_dirs(const QString& path) {
  std::error_code error;
  // New folders get the default permissions under the process's umask, unlike those of
  // make_private_dir; a folder that already exists is no error.
  std::filesystem::create_directories(path.toStdString(), error);
  if (error) throw Error(error.message());
}

}  // namespace vantu::paths
