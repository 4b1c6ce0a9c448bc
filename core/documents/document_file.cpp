#include "core/documents/document_file.h"

#include "core/base/errors.h"
#include "core/documents/document_error.h"

namespace vantu::documents {

DocumentFile::DocumentFile(const QString& path) : m_file(path) {
  const auto refuse = [&] {
    return Error("cannot read " + path.toStdString() + ": " + m_file.errorString().toStdString());
  };
  if (!m_file.open(QIODevice::ReadOnly)) throw refuse();
  const qint64 size = m_file.size();
  if (size > kMaxDocumentBytes) throw too_large_error(size);
  if (size == 0) return;
  const uchar* data = m_file.map(0, size);
  if (data == nullptr) throw refuse();
  m_bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace vantu::documents
