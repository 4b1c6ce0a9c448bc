// Reading a document file from disk. The bytes are read into memory, not mapped: a mapped file
// that another program truncates while a reader parses it kills the process (SIGBUS) at the first
// page that is gone, and the intake limit keeps the copy within 200 MB.
#pragma once

#include <QByteArray>
#include <QString>

namespace vantu::documents {

// The file's bytes as they were when it was opened. Throws Error "The file couldn't be read:
// {reason}" for a path that is not a regular file (checked before opening, so a pipe or a device
// never blocks the reading thread) or that cannot be opened or read, and DocumentError
// "too_large" for a file over 200 MB (before reading anything). Blocks for as long as the read
// takes; thread-safe.
QByteArray read_document_bytes(const QString& path);

}  // namespace vantu::documents
