/*
 * Builds capture records in one walk over a simdjson document and falls back to the block tree's
 * own reader when anything is unexpected. The readers nest as the JSON does, from parts through
 * blocks and lines to boxes, and each can give up by throwing NeedsFullReader. read_fast turns
 * that into nullopt, and the public function then parses the text again from the start. The walk
 * therefore needs no error messages, but it must not accept a text that the other reader refuses
 * or reads differently.
 */
#include "core/store/tree_reader.h"

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/base/json.h"
#include "core/structure/tree_json.h"

namespace vantu::store {
namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;
using structure::Block;
using structure::BlockLine;
using structure::CaptureMeta;
using structure::CapturePart;

// Thrown inside the fast pass when the text needs the block tree's own reader.
struct NeedsFullReader {};

object as_object(element value) {
  object out;
  // get returns an error code that is zero on success, so a true condition means the value has
  // another type. The other helpers test it the same way.
  if (value.get(out)) throw NeedsFullReader{};
  return out;
}

array as_array(element value) {
  array out;
  if (value.get(out)) throw NeedsFullReader{};
  return out;
}

// The view points into the parser's buffers and dies with the next parse on this thread, so it has
// to be copied into a QString before it goes into a record.
std::string_view as_view(element value) {
  std::string_view text;
  if (value.get(text)) throw NeedsFullReader{};
  return text;
}

QString utf16(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString as_string(element value) { return utf16(as_view(value)); }

double as_number(element value) {
  // value_unsafe skips the error check, which is allowed here because each case has already
  // established the type.
  switch (value.type()) {
    case element_type::INT64:
      return static_cast<double>(value.get_int64().value_unsafe());
    case element_type::UINT64:
      return static_cast<double>(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return value.get_double().value_unsafe();
    default:
      throw NeedsFullReader{};
  }
}

// An integer as the block tree's reader takes it: a JSON integer, or a number without a fraction.
std::int64_t as_integer(element value) {
  if (value.type() == element_type::INT64) return value.get_int64().value_unsafe();
  if (value.type() == element_type::DOUBLE) {
    const double number = value.get_double().value_unsafe();
    // 2.0 passes as 2, while 1.5 is left to the full reader. The bound lies just under 2^63, about
    // 9.22e18, beyond which the cast would be undefined. Integers too large for int64 have the
    // type UINT64 and fall through to the throw.
    if (std::trunc(number) == number && std::abs(number) < 9.2e18) {
      return static_cast<std::int64_t>(number);
    }
  }
  throw NeedsFullReader{};
}

// Writes the value out as text and parses it again, a second pass spent only on the free-form
// source and report.
json::Json as_json(element value) { return json::parse(simdjson::minify(value)); }

// Fields are visited in order and a repeated key overwrites, as the block tree's reader does.
BlockLine read_line(element value) {
  BlockLine line;
  std::string_view text;
  std::string_view raw;
  // One bit for each required field: 1 + 2 + 4 + 8 = 15 when all are there. A repeated key sets
  // its bit again without harm, where a counter would let it stand in for a missing field.
  unsigned seen = 0;
  for (const auto field : as_object(value)) {
    if (field.key == "id") {
      line.id = as_integer(field.value);
      seen |= 1;
    } else if (field.key == "text") {
      text = as_view(field.value);
      seen |= 2;
    } else if (field.key == "raw") {
      raw = as_view(field.value);
      seen |= 4;
    } else if (field.key == "box") {
      // Starts afresh for each box, so a repeated box must bring all four sides itself. With only
      // x, y and w the mask is 7 and the full reader takes over.
      unsigned box_seen = 0;
      for (const auto side : as_object(field.value)) {
        if (side.key == "x") {
          line.box.x = as_number(side.value);
          box_seen |= 1;
        } else if (side.key == "y") {
          line.box.y = as_number(side.value);
          box_seen |= 2;
        } else if (side.key == "w") {
          line.box.w = as_number(side.value);
          box_seen |= 4;
        } else if (side.key == "h") {
          line.box.h = as_number(side.value);
          box_seen |= 8;
        }
      }
      if (box_seen != 15) throw NeedsFullReader{};
      seen |= 8;
    }
  }
  if (seen != 15) throw NeedsFullReader{};
  // Converted after the loop because text and raw may come in either order and are compared before
  // the second conversion.
  line.text = utf16(text);
  // Most lines have neither indentation nor trailing blanks: then both share one string.
  line.raw = raw == text ? line.text : utf16(raw);
  return line;
}

std::vector<BlockLine> read_lines(element value) {
  const array items = as_array(value);
  std::vector<BlockLine> lines;
  lines.reserve(items.size());
  for (const element item : items) lines.push_back(read_line(item));
  return lines;
}

Block read_block(element value) {
  Block block;
  // Only type and lines are required; level, ordered and rows keep the defaults of Block when
  // their keys are absent.
  bool has_type = false;
  bool has_lines = false;
  for (const auto field : as_object(value)) {
    if (field.key == "type") {
      std::string_view name;
      if (field.value.get(name)) throw NeedsFullReader{};
      const auto type = structure::parse_block_type(name);
      if (!type) throw NeedsFullReader{};
      block.type = *type;
      has_type = true;
    } else if (field.key == "lines") {
      block.lines = read_lines(field.value);
      has_lines = true;
    } else if (field.key == "level") {
      const std::int64_t level = as_integer(field.value);
      if (level < 1 || level > 3) throw NeedsFullReader{};
      block.level = static_cast<int>(level);
    } else if (field.key == "ordered") {
      bool ordered = false;
      if (field.value.get(ordered)) throw NeedsFullReader{};
      block.ordered = ordered;
    } else if (field.key == "rows") {
      // Filled on the side and then moved in, so a repeated rows key replaces the earlier rows and
      // does not add to them. An empty row is kept as an empty vector.
      std::vector<std::vector<BlockLine>> rows;
      for (const element row : as_array(field.value)) rows.push_back(read_lines(row));
      block.rows = std::move(rows);
    }
  }
  if (!has_type || !has_lines) throw NeedsFullReader{};
  return block;
}

CaptureMeta read_meta(element value) {
  CaptureMeta meta;
  // The seven required fields add up to 127. source is optional and has no bit.
  unsigned seen = 0;
  for (const auto field : as_object(value)) {
    if (field.key == "wordCount") {
      meta.wordCount = as_integer(field.value);
      seen |= 1;
    } else if (field.key == "lineCount") {
      meta.lineCount = as_integer(field.value);
      seen |= 2;
    } else if (field.key == "blockCount") {
      meta.blockCount = as_integer(field.value);
      seen |= 4;
    } else if (field.key == "capturedAt") {
      meta.capturedAt = as_string(field.value);
      seen |= 8;
    } else if (field.key == "os") {
      meta.os = as_string(field.value);
      seen |= 16;
    } else if (field.key == "modelId") {
      meta.modelId = as_string(field.value);
      seen |= 32;
    } else if (field.key == "modelVersion") {
      meta.modelVersion = as_string(field.value);
      seen |= 64;
    } else if (field.key == "source") {
      // Called only for its check: a source that is not an object, such as [], must go to the full
      // reader.
      as_object(field.value);
      meta.source = as_json(field.value);
    }
  }
  if (seen != 127) throw NeedsFullReader{};
  return meta;
}

std::vector<CapturePart> read_parts(element value) {
  const array items = as_array(value);
  std::vector<CapturePart> parts;
  parts.reserve(items.size());
  for (const element item : items) {
    CapturePart part;
    bool has_blocks = false;
    bool has_meta = false;
    for (const auto field : as_object(item)) {
      if (field.key == "blocks") {
        const array blocks = as_array(field.value);
        // A repeated blocks key must replace the earlier blocks, and push_back alone would append
        // to them. The cleaner list below is cleared for the same reason.
        part.blocks.clear();
        part.blocks.reserve(blocks.size());
        for (const element block : blocks) part.blocks.push_back(read_block(block));
        has_blocks = true;
      } else if (field.key == "meta") {
        part.meta = read_meta(field.value);
        has_meta = true;
      }
    }
    if (!has_blocks || !has_meta) throw NeedsFullReader{};
    parts.push_back(std::move(part));
  }
  return parts;
}

structure::CleanedVersion read_cleaned(element value) {
  structure::CleanedVersion cleaned;
  unsigned seen = 0;
  for (const auto field : as_object(value)) {
    if (field.key == "cleaners") {
      cleaned.cleaners.clear();
      for (const element id : as_array(field.value)) cleaned.cleaners << as_string(id);
      seen |= 1;
    } else if (field.key == "parts") {
      cleaned.parts = read_parts(field.value);
      seen |= 2;
    } else if (field.key == "report") {
      // Any JSON value will do as a report, null included, but the key itself must be present.
      cleaned.report = as_json(field.value);
      seen |= 4;
    } else if (field.key == "at") {
      cleaned.at = as_string(field.value);
      seen |= 8;
    }
  }
  if (seen != 15) throw NeedsFullReader{};
  return cleaned;
}

// Parses with the calling thread's parser, whose buffers are kept for the next document.
template <typename Read>
auto read_fast(std::string_view text, Read read) -> std::optional<decltype(read(element()))> {
  // One parser for each thread needs no lock. The next parse overwrites what root refers to, so
  // read has to return records that own their data.
  thread_local simdjson::dom::parser parser;
  element root;
  // By default simdjson copies input that lacks its padding, so callers can pass any view. Text it
  // cannot parse is not an error yet; it only leads to the fallback.
  if (parser.parse(text.data(), text.size()).get(root)) return std::nullopt;
  try {
    return read(root);
  } catch (const NeedsFullReader&) {
    // Whatever had been built is dropped, so no half-read record reaches the caller.
    return std::nullopt;
  }
}

}  // namespace

std::vector<CapturePart> read_tree_json(std::string_view text) {
  // An empty list of parts is still a result: the test is whether the optional has a value, so
  // "[]" does not cause a second parse.
  if (auto parts = read_fast(text, read_parts)) return std::move(*parts);
  return structure::parse_tree_json(utf16(text));
}

structure::CleanedVersion read_clean_json(std::string_view text) {
  if (auto cleaned = read_fast(text, read_cleaned)) return std::move(*cleaned);
  return structure::parse_clean_json(utf16(text));
}

}  // namespace vantu::store
