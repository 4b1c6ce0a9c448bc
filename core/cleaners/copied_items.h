// Asking the model for details copied out of a batch of passages, as the detection passes and the
// company passes both do: up to two attempts with seeds 1 and 2, each answer parsed, and every
// text the model copied found again in the batch; texts it could not find are named in a retry
// note for the next attempt. Pure apart from the run; thread-compatible.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/base/json.h"
#include "core/cleaners/passages.h"
#include "core/llm/model_runner.h"

namespace vantu::cleaners {

struct CopyRequest {
  QString system;     // the system prompt
  QStringList asks;   // the user prompt's lines before the retry note
  json::Json schema;  // an object whose member `list` holds items with a "text"
  int maxTokens = 0;
  const char* list = "";              // the answer's list: "found", "terms"
  QString no_list;                    // an attempt's error when that list is missing
  QString missing_noun;               // "item(s)", "detail(s)": in "{N} item(s) were not in ..."
  bool drop_missing_at_last = false;  // the last attempt drops texts it cannot find
  QString cleaner;                    // the failing cleaner's id
  QString failure;                    // the failure's lead: "Couldn't find the company details"
};

// One item of the answer whose text was found: `value` as the passage spells it.
struct CopiedItem {
  QString value;
  json::Json item;
};

// The user prompt's lines: the asks, the retry note (when there is one), "PASSAGES:", the batch
// formatted, "JSON:"; temperature 0. An attempt fails when the answer is not JSON, has no list, or
// copies texts that are not in the batch (unless dropped at the last attempt). Throws
// CleanerError "{failure}: {last error}. Nothing was copied." after two failed attempts; failures
// of the runner and a stop pass through.
std::vector<CopiedItem> ask_for_copies(const CopyRequest& request, const Passages& batch,
                                       llm::ModelRunner& runner);

}  // namespace vantu::cleaners
