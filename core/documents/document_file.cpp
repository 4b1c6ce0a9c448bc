#include "core/documents/document_file.h"

#include <QFile>
#include <QFileInfo>

#include "core/base/errors.h"
#include "core/documents/document_error.h"

namespace vantu::documents {
namespace {

Error unreadable(const QString& reason) {
  return Error("The file couldn't be read: " + reason.toStdString());
}

}  // namespace

QByteArray read_document_bytes(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) throw unreadable(QStringLiteral("it is a folder"));
  if (info.exists() && !info.isFile()) throw unreadable(QStringLiteral("it is not a regular file"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw unreadable(file.errorString());
  const qint64 size = file.size();
  if (size > kMaxDocumentBytes) throw too_large_error(size);
  // A file that shrinks meanwhile gives what it still holds; one that grows, its first `size`
  // bytes.
  QByteArray bytes = file.read(size);
  if (file.error() != QFileDevice::NoError) throw unreadable(file.errorString());
  return bytes;
}

}  // namespace vantu::documents
