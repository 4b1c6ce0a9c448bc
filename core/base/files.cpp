#include "core/base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <system_error>

#include "core/base/errors.h"

namespace vantu::files {

std::string os_error_text(int error) { return std::generic_category().message(error); }

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may accept fewer bytes than asked, so the loop continues after those taken.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void make_private_file(const QString& path) {
  // The file may be a database this process holds open: closing any descriptor of it would drop
  // the process's locks on it, so an existing file is changed by its path, never opened.
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(native.constData(), &info) != 0) {
    if (errno != ENOENT) throw Error(os_error_text(errno));
    const int fd =
        ::open(native.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) throw Error(os_error_text(errno));
    if (fd >= 0) ::close(fd);
    return;
  }
  if (!S_ISREG(info.st_mode) || (info.st_mode & 0777) == 0600) return;
  if (::chmod(native.constData(), 0600) != 0) throw Error(os_error_text(errno));
}

void write_file(const QString& path, const QByteArray& bytes, mode_t mode) {
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) throw Error(os_error_text(errno));
  const bool written = write_all(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // Saved at once, because close can overwrite errno.
  const int write_error = errno;
  const bool closed = ::close(fd) == 0;
  if (!written) throw Error(os_error_text(write_error));
  // Some file systems report a failed write at close, so its result counts too.
  if (!closed) throw Error(os_error_text(errno));
}

}  // namespace vantu::files
