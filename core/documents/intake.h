// Document intake: decides what kind a file is by its content before its name, and hands it to
// the reader of that kind. Every failure a user can act on is a DocumentError.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stop_token>

#include "core/documents/document.h"
#include "core/documents/pdf_reader.h"

namespace vantu::documents {

// The kind of the file. `zip_entries` are consulted only for a zip archive. An older Office
// file, a zip archive and RTF are told by their first bytes, then a PDF by "%PDF-" in the first
// kilobyte (in a file named as Markdown or text only when it starts with it or ends with a PDF
// trailer). Throws DocumentError: "empty", "too_large", "legacy_format", "unsupported".
DocumentKind sniffDocument(const QString& name, const QByteArray& bytes,
                           const std::optional<QStringList>& zip_entries);

// sniffDocument with the zip entries listed when the bytes may be an archive.
DocumentKind sniff_file(const QString& name, const QByteArray& bytes);

struct ReadOptions {
  ocr::Recogniser* recogniser = nullptr;  // reads a scanned PDF page; none makes it an error
  ProgressCallback onProgress;
  std::stop_token signal;
};

// Sniffs and reads the file, looking at the stop token throughout (a PDF between pages). Throws
// DocumentError (any code of the readers, or "no_text" when no page holds a block or a line)
// and passes other errors (a failed recognition) through. Blocks; one document per call, safe on
// any thread.
ReadDocument readDocument(const QString& name, const QByteArray& bytes,
                          const ReadOptions& options = {});

}  // namespace vantu::documents
