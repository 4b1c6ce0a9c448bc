// The copy flow: renders one or more captures in a format and puts the result on the clipboard.
// Copying never touches the database.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/base/json.h"
#include "core/store/capture_views.h"
#include "core/store/clipboard.h"
#include "core/structure/block_tree.h"

namespace vantu::store {

struct CopyResult {
  bool copied = false;
  structure::Format format = structure::Format::Plain;  // on success
  std::int64_t words = 0;                               // on success: words of the copied parts
  QString reason;                                       // on failure: "clipboard"
  QString message;                                      // on failure: shown to the user
};

// {"copied": true, "format", "words"} or {"copied": false, "reason", "message"}.
json::Json to_json(const CopyResult& result);

// Gathers the parts to show of each record, in the order given, renders them together in the
// format and writes the result: HTML with the plain text as its alternative for "rich", the text
// for every other format. A clipboard that refuses gives the failure result with its message;
// nothing is thrown. Runs on the caller's thread (the thread the clipboard belongs to).
CopyResult copyCaptures(const std::vector<CaptureRecord>& records, structure::Format format,
                        Clipboard& clipboard, Version version = Version::Cleaned);

}  // namespace vantu::store
