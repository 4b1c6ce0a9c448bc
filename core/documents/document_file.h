// A document file opened for reading: mapped into memory rather than copied, so a 200 MB PDF
// costs no second copy and only the pages that are read are ever loaded from disk.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vantu::documents {

class DocumentFile {
 public:
  // Throws Error "The file couldn't be read: {reason}" for a path that is not a regular file
  // (checked before opening, so a pipe or a device never blocks the reading thread) or that
  // cannot be opened or mapped, and DocumentError "too_large" for a file over 200 MB (before
  // reading anything). Blocks only as long as the file system takes to open the file.
  explicit DocumentFile(const QString& path);
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;

  // The file's bytes, valid while this object lives; the file must not change meanwhile.
  const QByteArray& bytes() const { return m_bytes; }

 private:
  QFile m_file;
  QByteArray m_bytes;
};

}  // namespace vantu::documents
