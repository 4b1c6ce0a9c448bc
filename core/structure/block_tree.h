// The block tree: the one representation of captured text. Structuring builds it from recognised
// lines, document readers build it from files, cleaners transform it, renderers turn it into
// clipboard text and the store keeps it (see tree_json.h). Plain records, no behaviour.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/ocr/ocr_line.h"

namespace vantu::structure {

// The output formats, in the order of the format tabs and of the number keys 1 to 4.
enum class Format { Plain, Rich, Markdown, Visual };
inline constexpr std::array<Format, 4> kFormats = {Format::Plain, Format::Rich, Format::Markdown,
                                                   Format::Visual};

// "plain", "rich", "markdown" or "visual".
std::string_view format_name(Format format);
// The format of that name; nothing for any other text.
std::optional<Format> parse_format(std::string_view name);

// Block types, in the order of the layout schema's enumeration.
enum class BlockType { Heading, Paragraph, List, Table, Code, Caption };
inline constexpr std::array<BlockType, 6> kBlockTypes = {BlockType::Heading, BlockType::Paragraph,
                                                         BlockType::List,    BlockType::Table,
                                                         BlockType::Code,    BlockType::Caption};

// "heading", "paragraph", "list", "table", "code" or "caption".
std::string_view block_type_name(BlockType type);
// The type of that name; nothing for any other text.
std::optional<BlockType> parse_block_type(std::string_view name);

// A line's box as fractions of the captured area, origin top left, values never clamped.
using Box = ocr::OcrBox;

// One recognised line handed to structuring. Ids of one run are unique; for a capture the id is
// the line's position in reading order.
struct InputLine {
  std::int64_t id = 0;
  QString text;  // exactly as recognised
  Box box;
  std::optional<double> confidence;
};

// One line inside a block. The confidence is not carried into the tree.
struct BlockLine {
  std::int64_t id = 0;  // the InputLine it came from
  QString text;         // normalised (normaliseText)
  QString raw;          // trailing whitespace removed, indentation kept
  Box box;
};

struct Block {
  BlockType type = BlockType::Paragraph;
  std::vector<BlockLine> lines;
  std::optional<int> level;     // 1..3; a heading without one renders as level 2
  std::optional<bool> ordered;  // absent counts as unordered
  // One BlockLine per cell. On tables from structuring the rows flattened are exactly `lines`.
  std::optional<std::vector<std::vector<BlockLine>>> rows;
};

using BlockTree = std::vector<Block>;

struct CaptureMeta {
  std::int64_t wordCount = 0;
  std::int64_t lineCount = 0;
  std::int64_t blockCount = 0;
  QString capturedAt;  // ISO 8601 UTC with milliseconds
  QString os;          // "macos", "windows" or "linux"
  QString modelId;
  QString modelVersion;
  // Only in a document's part: its source record (kind, format, name, pages, ocrPages), kept as
  // the JSON object it was stored as.
  std::optional<json::Json> source;
};

// One structured area.
struct CapturePart {
  BlockTree blocks;
  CaptureMeta meta;
};

// The cleaned version a capture may carry, stored as clean_json.
struct CleanedVersion {
  QStringList cleaners;            // cleaner ids, in catalogue order
  std::vector<CapturePart> parts;  // one per original part
  json::Json report;               // the cleaners' report, as stored
  QString at;                      // when cleaning finished, ISO 8601 UTC
};

}  // namespace vantu::structure
