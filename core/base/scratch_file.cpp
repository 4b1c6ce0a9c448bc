#include "core/base/scratch_file.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdlib>

#include "core/base/errors.h"
#include "core/base/files.h"
#include "core/base/paths.h"

namespace vantu {

QString scratch_dir(const QString& subdir) {
  const QString app_dir = paths::cache_dir();
  const QString dir = app_dir + '/' + subdir;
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
  const QByteArray encoded_suffix = QFile::encodeName(suffix);
  // mkstemps makes the name unique and opens the file O_EXCL with mode 0600.
  const int fd = ::mkstemps(name.data(), static_cast<int>(encoded_suffix.size()));
  if (fd < 0) throw Error(files::os_error_text(errno));
  m_path = QFile::decodeName(name);
  const bool written =
      files::write_all(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const int write_error = errno;
  const bool closed = ::close(fd) == 0;
  const int close_error = errno;
  if (!written || !closed) {
    ::unlink(name.constData());
    throw Error(files::os_error_text(written ? close_error : write_error));
  }
}

ScratchFile::~ScratchFile() { ::unlink(QFile::encodeName(m_path).constData()); }

}  // namespace vantu
