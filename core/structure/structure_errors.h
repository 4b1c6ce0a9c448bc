// The named errors of structuring. Screens tell them apart by their codes; the messages are the
// fixed texts the capture screen shows or maps to its own.
#pragma once

#include <exception>
#include <string>

#include "core/base/errors.h"

namespace vantu::structure {

// A model answer that failed a check; code() is one of "invalid_json", "invalid_shape",
// "unknown_line", "line_reused", "table_mismatch", "line_unaccounted", "text_mismatch",
// "word_not_in_ocr".
class StructureError : public Error {
 public:
  StructureError(std::string code, std::string message)
      : Error(std::move(message), std::move(code)) {}
  std::string_view name() const noexcept override { return "StructureError"; }
};

// An area without recognised lines; the model is never asked. Code "no_text".
class NoTextError : public Error {
 public:
  NoTextError() : Error("No text found in this selection", "no_text") {}
  std::string_view name() const noexcept override { return "NoTextError"; }
};

// Both attempts failed; cause() holds the error of the last one. Code "structure_failed".
class StructureFailedError : public Error {
 public:
  explicit StructureFailedError(std::exception_ptr cause)
      : Error("Couldn't structure this capture. Nothing was copied.", "structure_failed",
              std::move(cause)) {}
  std::string_view name() const noexcept override { return "StructureFailedError"; }
};

}  // namespace vantu::structure
