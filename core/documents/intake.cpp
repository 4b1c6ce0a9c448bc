/*
 * Settles what kind a file is and runs the reader for it, so that callers get one ReadDocument
 * whatever the format. Control goes from readDocument through sniff_file, which lists archive
 * entries when needed, to sniffDocument, where the order of the checks decides for files that fit
 * more than one kind. Nothing is kept between calls. Pages without any content end in an error
 * instead of an empty document.
 */
#include "core/documents/intake.h"

#include <algorithm>

#include "core/documents/document_error.h"
#include "core/documents/docx_reader.h"
#include "core/documents/markdown_reader.h"
#include "core/documents/plain_text_reader.h"
#include "core/documents/pptx_reader.h"
#include "core/documents/rtf_reader.h"
#include "core/documents/text_decoding.h"
#include "core/documents/zip_parts.h"

namespace vantu::documents {
namespace {

// A name without a dot is returned whole, so "README" gives "readme" and a file called just "docx"
// counts as having that extension. "notes." gives an empty string.
QString extension_of(const QString& name) {
  const qsizetype dot = name.lastIndexOf('.');
  return (dot < 0 ? name : name.mid(dot + 1)).toLower();
}

bool kind_has_extension(DocumentKind kind, const QString& extension) {
  for (std::string_view known : kind_info(kind).extensions) {
    // Empty entries in the table are skipped, or a name ending in a dot would match them.
    if (!known.empty() && extension == QLatin1String(known.data(), qsizetype(known.size()))) {
      return true;
    }
  }
  return false;
}

// The length is tested first, so a file shorter than the prefix is never read past its end.
bool starts_with(const QByteArray& bytes, const char* prefix, qsizetype size) {
  return bytes.size() >= size && std::equal(prefix, prefix + size, bytes.constData());
}

}  // namespace

DocumentKind sniffDocument(const QString& name, const QByteArray& bytes,
                           const std::optional<QStringList>& zip_entries) {
  const QString extension = extension_of(name);
  if (bytes.isEmpty()) throw DocumentError("empty", kEmptyMessage);
  if (bytes.size() > kMaxDocumentBytes) throw too_large_error(bytes.size());
  // What a file begins with names its kind before a marker further in: a Word archive or an RTF
  // file may well hold "%PDF-" in its first kilobyte.
  if (starts_with(bytes, "\xD0\xCF\x11\xE0", 4)) throw legacy_format_error(extension);
  if (starts_with(bytes, "PK\x03\x04", 4)) {
    const QStringList entries = zip_entries.value_or(QStringList());
    // The name is enough for an archive: one called a.docx without this part still goes to
    // readDocx, which can say what is missing.
    if (entries.contains("word/document.xml") || extension == "docx") return DocumentKind::Docx;
    if (entries.contains("ppt/presentation.xml") || extension == "pptx") return DocumentKind::Pptx;
    throw DocumentError("unsupported", kNotOfficeZipMessage);
  }
  if (starts_with(bytes, "{\\rtf", 5)) return DocumentKind::Rtf;
  const bool text_name = kind_has_extension(DocumentKind::Md, extension) ||
                         kind_has_extension(DocumentKind::Txt, extension);
  // The marker must lie wholly within these 1024 bytes, so it starts at offset 1019 at the latest.
  if (bytes.left(1024).contains("%PDF-")) {
    // A text that only mentions the marker is text: a PDF behind a few bytes of something else
    // still ends with its trailer.
    if (!text_name || bytes.startsWith("%PDF-") || bytes.right(1024).contains("%%EOF")) {
      return DocumentKind::Pdf;
    }
  }
  // Markdown and plain text have no marker, so only the name tells them; a.pdf holding "hello"
  // gets past here and is refused.
  if (kind_has_extension(DocumentKind::Md, extension)) return DocumentKind::Md;
  if (kind_has_extension(DocumentKind::Txt, extension)) return DocumentKind::Txt;
  throw unsupported_kind_error();
}

DocumentKind sniff_file(const QString& name, const QByteArray& bytes) {
  std::optional<QStringList> entries;
  // Archives begin with "PK", so other files skip the listing. A text that starts with "P" is
  // listed too, but sniffDocument ignores the result.
  if (!bytes.isEmpty() && bytes.front() == 'P') entries = listZipEntries(bytes);
  return sniffDocument(name, bytes, entries);
}

ReadDocument readDocument(const QString& name, const QByteArray& bytes,
                          const ReadOptions& options) {
  ReadDocument document;
  document.kind = sniff_file(name, bytes);
  document.name = name;
  switch (document.kind) {
    case DocumentKind::Pdf: {
      PdfOptions pdf{options.recogniser, options.signal, {}};
      pdf.onPage = [&](int page, int count, int ocr_pages) {
        if (options.onProgress) {
          options.onProgress({ReadingProgress::Phase::Reading, page, count, ocr_pages});
        }
      };
      PdfResult result = readPdf(bytes, pdf);
      document.pages = std::move(result.pages);
      document.ocrPages = result.ocrPages;
      break;
    }
    case DocumentKind::Docx:
      document.pages = readDocx(bytes, options.signal);
      break;
    case DocumentKind::Pptx:
      document.pages = readPptx(bytes, options.signal);
      break;
    case DocumentKind::Md:
      document.pages = read_markdown_file(bytes, options.signal);
      break;
    case DocumentKind::Txt:
      document.pages = readPlainText(decodeText(bytes), options.signal);
      break;
    case DocumentKind::Rtf:
      document.pages = readRtf(decode_windows_1252(bytes), options.signal);
      break;
  }
  // One block or line anywhere is enough; pages and segments may exist and still be empty.
  for (const auto& page : document.pages) {
    for (const auto& segment : page.segments) {
      if (!segment.blocks.empty() || !segment.lines.empty()) return document;
    }
  }
  throw DocumentError("no_text", kNoTextInDocumentMessage);
}

}  // namespace vantu::documents
