// The stored form of block trees: a capture's list of parts as JSON (the tree_json column) and a
// cleaned version (the clean_json column). Keys keep a fixed order and a value that was not
// given stays absent (never null), so a round trip gives back the same records and the same text.
#pragma once

#include <QString>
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
// "parts[0].blocks[2].lines[1].text is not a string". Unknown keys are ignored.
std::vector<CapturePart> parts_from_json(const json::Json& value);
CleanedVersion cleaned_from_json(const json::Json& value);

// The compact JSON text of a list of parts, and its reverse. Parsing throws Error with the JSON
// parser's message, or naming the value of the wrong shape.
QString tree_json(const std::vector<CapturePart>& parts);
std::vector<CapturePart> parse_tree_json(const QString& text);

// The same for a cleaned version.
QString clean_json(const CleanedVersion& cleaned);
CleanedVersion parse_clean_json(const QString& text);

}  // namespace vantu::structure
