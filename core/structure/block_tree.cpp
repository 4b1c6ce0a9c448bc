/*
 * Maps the two enumerations to their text names and back through tables indexed by enumerator
 * value; parsing scans the enumerators and compares what the naming function returns, so both
 * directions share one table.
 */
#include "core/structure/block_tree.h"

namespace vantu::structure {
namespace {

// Entries must stand in enumerator order, because the enumerator's integer value is the index:
// Format::Markdown is 2 and yields "markdown".
constexpr std::array<std::string_view, 4> kFormatNames = {"plain", "rich", "markdown", "visual"};
constexpr std::array<std::string_view, 6> kBlockTypeNames = {"heading", "paragraph", "list",
                                                             "table",   "code",      "caption"};

}  // namespace

std::string_view format_name(Format format) { return kFormatNames[static_cast<int>(format)]; }

std::optional<Format> parse_format(std::string_view name) {
  for (Format format : kFormats) {
    if (format_name(format) == name) return format;
  }
  return std::nullopt;
}

std::string_view block_type_name(BlockType type) { return kBlockTypeNames[static_cast<int>(type)]; }

std::optional<BlockType> parse_block_type(std::string_view name) {
  for (BlockType type : kBlockTypes) {
    if (block_type_name(type) == name) return type;
  }
  return std::nullopt;
}

}  // namespace vantu::structure
