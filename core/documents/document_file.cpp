/*
 * Checks a path, opens it and exposes its bytes through a memory mapping, with the cheap refusals
 * before the costly steps.
 */
#include "core/documents/document_file.h"

#include <QFileInfo>

#include "core/base/errors.h"
#include "core/documents/document_error.h"

namespace vantu::documents {
namespace {

Error unreadable(const QString& reason) {
  return Error("The file couldn't be read: " + reason.toStdString());
}

}  // namespace

DocumentFile::DocumentFile(const QString& path) : m_file(path) {
  const QFileInfo info(path);
  if (info.isDir()) throw unreadable(QStringLiteral("it is a folder"));
  // A missing path passes this check, so that open() supplies the reason.
  if (info.exists() && !info.isFile()) throw unreadable(QStringLiteral("it is not a regular file"));
  if (!m_file.open(QIODevice::ReadOnly)) throw unreadable(m_file.errorString());
  const qint64 size = m_file.size();
  if (size > kMaxDocumentBytes) throw too_large_error(size);
  // An empty file cannot be mapped; it leaves bytes() empty instead of throwing.
  if (size == 0) return;
  const uchar* data = m_file.map(0, size);
  if (data == nullptr) throw unreadable(m_file.errorString());
  // Wraps the mapping without copying, so the bytes last only as long as m_file keeps it.
  m_bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace vantu::documents
