// Reads the stored JSON of capture rows (tree_json, clean_json) into records quickly: a timeline
// of hundreds of captures parses megabytes of trees. Well-formed text takes a single pass of a
// vectorised parser; anything else (broken JSON, a value of an unexpected shape, a number out of
// range) goes to the block tree's own reader, which gives the same records for what it accepts
// and otherwise throws its message. So the records and errors are exactly those of
// structure::parse_tree_json and structure::parse_clean_json. Internal to the store; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "core/structure/block_tree.h"

namespace vantu::store {

// The parts of a stored tree_json (UTF-8). Throws Error as structure::parse_tree_json.
std::vector<structure::CapturePart> read_tree_json(std::string_view text);

// The cleaned version of a stored clean_json (UTF-8). Throws Error as structure::parse_clean_json.
structure::CleanedVersion read_clean_json(std::string_view text);

}  // namespace vantu::store
