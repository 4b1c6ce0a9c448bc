// The stored form of block trees: a capture's list of parts as JSON (the tree_json column) and a
// cleaned version (the clean_json column). Keys keep a fixed order and a value that was not
// given stays absent (never null), so a round trip gives back the same records and the same text.
// Reading uses a vectorised parser: a timeline of hundreds of captures reads megabytes of trees.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/structure/block_tree.h"

namespace vantu::structure {

json::Json to_json(const BlockLine& line);
json::Json to_json(const Block& block);
json::Json to_json(const CapturePart& part);
json::Json to_json(const std::vector<CapturePart>& parts);
json::Json to_json(const CleanedVersion& cleaned);

// The records back from JSON values. Throw Error naming the first value of the wrong shape, e.g.
// "parts[0].blocks[2].lines[1].text is not a string". Unknown keys are ignored; a key given twice
// counts with its last value. Thread-safe, as are all functions here.
std::vector<CapturePart> parts_from_json(const json::Json& value);
CleanedVersion cleaned_from_json(const json::Json& value);

// The compact JSON text of a list of parts, and its reverse. Parsing throws Error with the JSON
// parser's message (naming line and column) for broken JSON, otherwise as parts_from_json.
// The UTF-8 form reads bytes as they are, such as a database row's text, with no copy into UTF-16.
QString tree_json(const std::vector<CapturePart>& parts);
// The compact JSON text of one part, as json::dump(to_json(part)) writes it, without the tree.
std::string to_json_text(const CapturePart& part);
std::vector<CapturePart> parse_tree_json(const QString& text);
std::vector<CapturePart> parse_tree_json_utf8(std::string_view text);

// The same for a cleaned version.
QString clean_json(const CleanedVersion& cleaned);
CleanedVersion parse_clean_json(const QString& text);
CleanedVersion parse_clean_json_utf8(std::string_view text);

}  // namespace vantu::structure
