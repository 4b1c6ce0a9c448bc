// The one error of document reading that a user can act on: a short code the documents window
// picks its headline by, and a finished sentence. The messages below are the only texts used.
#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <string>

#include "core/base/errors.h"

namespace vantu::documents {

// code() is one of "empty", "too_large", "legacy_format", "unsupported", "damaged", "encrypted",
// "no_text", "ocr_unavailable", "structure_failed". A stopped reading throws the system's one
// StoppedError (core/base/errors.h).
class DocumentError : public Error {
 public:
  DocumentError(std::string code, std::string message, std::exception_ptr cause = nullptr)
      : Error(std::move(message), std::move(code), std::move(cause)) {}
  DocumentError(std::string code, const char* message, std::exception_ptr cause = nullptr)
      : Error(message, std::move(code), std::move(cause)) {}
  DocumentError(std::string code, const QString& message, std::exception_ptr cause = nullptr)
      : Error(message.toStdString(), std::move(code), std::move(cause)) {}
  std::string_view name() const noexcept override { return "DocumentError"; }
};

// Files above this many bytes are refused before they are read further.
inline constexpr std::int64_t kMaxDocumentBytes = 200 * 1024 * 1024;

inline constexpr char kEmptyMessage[] = "This file is empty.";
inline constexpr char kUnpacksTooLargeMessage[] =
    "This file unpacks to more than 300 MB of text, which is more than can be read.";
inline constexpr char kNotOfficeZipMessage[] =
    "This is a ZIP file but not a Word or PowerPoint document.";
inline constexpr char kNotTextMessage[] =
    "This file isn't text. Vantu reads plain text, Markdown, RTF, PDF, Word and PowerPoint.";
inline constexpr char kEncryptedMessage[] =
    "This PDF is password protected. Open it, save a copy without the password, and drop that.";
inline constexpr char kNoTextInDocumentMessage[] = "No text was found in this document.";
inline constexpr char kNoTextInPdfMessage[] = "No text was found in this PDF.";
inline constexpr char kNoTextInFileMessage[] = "This file has no text in it.";
inline constexpr char kNoSlidesMessage[] = "This presentation has no slides.";
inline constexpr char kPageNotDrawnMessage[] = "This page could not be drawn for text recognition.";
inline constexpr char kUnpackDamagedMessage[] =
    "This file looks damaged: its contents could not be unpacked.";

// "This file is {N} MB. Documents up to 200 MB can be read."
DocumentError too_large_error(std::int64_t bytes);
// Asks to save the file as PowerPoint (.pptx) for the extensions ppt and pps, else as Word.
DocumentError legacy_format_error(const QString& extension);
// The message listing the labels of every readable kind.
DocumentError unsupported_kind_error();

}  // namespace vantu::documents
