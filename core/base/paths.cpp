#include "core/base/paths.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>

#include "core/base/errors.h"

namespace vantu::paths {
namespace {

// The XDG base directory rule: the variable when it holds an absolute path, else HOME joined
// with the fallback.
QString xdg_dir(const char* variable, const char* fallback, const char* what) {
  QString dir = qEnvironmentVariable(variable);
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
  const QString installed = QDir::cleanPath(dir + "/" + kInstalledHelperDir);
  return (QFileInfo(installed).isDir() ? installed : dir) + "/" + name;
}

void make_dirs(const QString& path) {
  std::error_code error;
  std::filesystem::create_directories(path.toStdString(), error);
  if (error) throw Error(error.message());
}

}  // namespace vantu::paths
