/*
 * Creates, fills and deletes private temporary files whose names carry the pid of their maker. The
 * constructor writes the whole file or throws, and the destructor unlinks it; a process killed in
 * between leaves the file, and remove_abandoned_scratch_files later finds it by testing whether
 * that pid still exists. The name format built in the constructor and the pattern in the sweep
 * must therefore change together.
 */
#include "core/base/scratch_file.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstdlib>

#include "core/base/errors.h"
#include "core/base/files.h"
#include "core/base/paths.h"

namespace vantu {
namespace {

// Whether a process of that id exists; one we may not signal exists too.
bool process_exists(qint64 pid) {
  // Signal 0 sends nothing and only tests for the process; ids of 0 and below would address groups
  // of processes.
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

}  // namespace

void remove_abandoned_scratch_files(const QString& dir) {
  // <prefix><pid>-<six characters of mkstemps><suffix>
  static const QRegularExpression kName(QStringLiteral("\\A[a-z]+-(\\d{1,10})-\\w{6}\\.\\w+\\z"));
  const qint64 own = QCoreApplication::applicationPid();
  for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const auto match = kName.match(name);
    if (!match.hasMatch()) continue;
    const qint64 pid = match.captured(1).toLongLong();
    if (pid != own && !process_exists(pid)) {
      ::unlink(QFile::encodeName(dir + '/' + name).constData());
    }
  }
}

QString scratch_dir(const QString& subdir) {
  const QString app_dir = paths::cache_dir();
  QString dir = app_dir + '/' + subdir;
  paths::make_private_dir(app_dir);
  paths::make_private_dir(dir);
  return dir;
}

ScratchFile::ScratchFile(const QString& dir, const QString& prefix, const QString& suffix,
                         const QByteArray& bytes) {
  QByteArray name = QFile::encodeName(QStringLiteral("%1/%2%3-XXXXXX%4")
                                          .arg(dir, prefix)
                                          .arg(QCoreApplication::applicationPid())
                                          .arg(suffix));
  // mkstemps counts the suffix in bytes, so the encoded length is passed: 4 for ".txt".
  const QByteArray encoded_suffix = QFile::encodeName(suffix);
  // mkstemps makes the name unique and opens the file O_EXCL with mode 0600.
  const int fd = ::mkstemps(name.data(), static_cast<int>(encoded_suffix.size()));
  if (fd < 0) throw Error(files::os_error_text(errno));
  m_path = QFile::decodeName(name);
  const bool written =
      files::write_all(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // close may overwrite errno, so the write's error is saved first.
  const int write_error = errno;
  const bool closed = ::close(fd) == 0;
  const int close_error = errno;
  // No destructor runs for an object whose constructor throws, so the file is removed here.
  if (!written || !closed) {
    ::unlink(name.constData());
    throw Error(files::os_error_text(written ? close_error : write_error));
  }
}

ScratchFile::~ScratchFile() { ::unlink(QFile::encodeName(m_path).constData()); }

}  // namespace vantu
