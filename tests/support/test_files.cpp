/*
 * Puts test bytes on disk: the directory is made first, since opening a file creates none, and a
 * short write counts as failure.
 */
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantu::testing {

QString write_test_file(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    qFatal("cannot write %s", qPrintable(path));
  }
  return path;
}

}  // namespace vantu::testing
