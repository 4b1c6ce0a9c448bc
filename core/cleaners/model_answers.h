// Reading the model's answers. An answer is never trusted: it is parsed as JSON with a message
// the user can read, and every text the model copies out of the passages is looked up again in
// them, so only text that is really there, spelt as the passage spells it, is ever used.
// Pure functions; thread-safe.
#pragma once

#include <QString>
#include <optional>

#include "core/base/json.h"
#include "core/cleaners/passages.h"

namespace vantu::cleaners {

// The answer without the runner's end marker, parsed. Throws Error "The model's answer was not
// valid JSON: <parser message>".
json::Json parseModelJson(const QString& answer);

// The trimmed text as the first passage of the batch that holds it (ignoring case, never inside
// a stand-in) spells it; nothing when no passage holds it or the text is empty.
std::optional<QString> findInPassages(const Passages& batch, const QString& text);

// Items of one list of an answer that are read at most. The token limits of the requests leave
// room for about a hundred; an answer that lists more is not one to work through item by item.
inline constexpr std::size_t kMaxAnswerItems = 256;

// The member `key` of an answer when it is an object holding a list there; null otherwise.
// Throws Error "The model's answer listed more than 256 items" for a longer list.
const json::Json* list_member(const json::Json& answer, const char* key);

// The member `key` of an object when it is a string, with the control markers that the prompt had
// neutralised spelt as in the passages again; nothing otherwise.
std::optional<QString> string_member(const json::Json& object, const char* key);

// The member `key` of an object when it is an integer that fits an int; nothing otherwise.
std::optional<int> int_member(const json::Json& object, const char* key);

}  // namespace vantu::cleaners
