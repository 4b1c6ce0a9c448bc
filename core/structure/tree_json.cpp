#include "core/structure/tree_json.h"

#include <simdjson.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "core/base/errors.h"
#include "core/base/json_text.h"

namespace vantu::structure {
namespace {

using json::Json;
using simdjson::dom::element;
using simdjson::dom::element_type;
namespace dom = simdjson::dom;

std::string utf8(const QString& text) { return text.toStdString(); }

Json box_json(const Box& box) {
  return Json::object({{"x", box.x}, {"y", box.y}, {"w", box.w}, {"h", box.h}});
}

// A JSON array of the records, each through its to_json.
template <typename Records>
Json array_json(const Records& records) {
  Json out = Json::array();
  for (const auto& record : records) out.push_back(to_json(record));
  return out;
}

Json meta_json(const CaptureMeta& meta) {
  Json out = Json::object();
  out["wordCount"] = meta.wordCount;
  out["lineCount"] = meta.lineCount;
  out["blockCount"] = meta.blockCount;
  out["capturedAt"] = utf8(meta.capturedAt);
  out["os"] = utf8(meta.os);
  out["modelId"] = utf8(meta.modelId);
  out["modelVersion"] = utf8(meta.modelVersion);
  if (meta.source) out["source"] = *meta.source;
  return out;
}

// Where a value sits in the document, spelled out only when an error needs it, so reading a
// large tree builds no path strings.
struct Path {
  const Path* parent = nullptr;
  std::string_view key;  // a member name, or empty for an index
  std::size_t index = 0;

  Path member(std::string_view name) const { return Path{this, name, 0}; }
  Path at(std::size_t i) const { return Path{this, {}, i}; }

  std::string text() const {
    std::string out = parent ? parent->text() : std::string();
    if (!key.empty()) {
      if (!out.empty()) out += '.';
      out += key;
    } else {
      out += '[' + std::to_string(index) + ']';
    }
    return out;
  }
};

[[noreturn]] void wrong(const Path& path, const char* what) {
  throw Error(path.text() + " " + what);
}

QString utf16(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

dom::object object_at(element value, const Path& path) {
  dom::object out;
  if (value.get(out)) wrong(path, "is not an object");
  return out;
}

dom::array array_at(element value, const Path& path) {
  dom::array out;
  if (value.get(out)) wrong(path, "is not an array");
  return out;
}

std::string_view view_at(element value, const Path& path) {
  std::string_view out;
  if (value.get(out)) wrong(path, "is not a string");
  return out;
}

QString string_at(element value, const Path& path) { return utf16(view_at(value, path)); }

double number_at(element value, const Path& path) {
  switch (value.type()) {
    case element_type::INT64:
      return static_cast<double>(value.get_int64().value_unsafe());
    case element_type::UINT64:
      return static_cast<double>(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return value.get_double().value_unsafe();
    default:
      wrong(path, "is not a number");
  }
}

// A JSON integer, or a whole number written with a fraction or an exponent ("2.0", "1e3"). An
// integer beyond the signed 64-bit range is refused rather than wrapped around.
std::int64_t integer_at(element value, const Path& path) {
  if (value.type() == element_type::INT64) return value.get_int64().value_unsafe();
  if (value.type() == element_type::DOUBLE) {
    const double number = value.get_double().value_unsafe();
    if (std::trunc(number) == number && std::abs(number) < 9.2e18) {
      return static_cast<std::int64_t>(number);
    }
  }
  wrong(path, "is not an integer");
}

// Any JSON value as the JSON parser would have made it: non-negative integers unsigned, a key
// given twice keeping its first place and its last value.
Json json_at(element value) {
  switch (value.type()) {
    case element_type::ARRAY: {
      const dom::array items = value.get_array().value_unsafe();
      Json out = Json::array();
      for (const element item : items) out.push_back(json_at(item));
      return out;
    }
    case element_type::OBJECT: {
      const dom::object fields = value.get_object().value_unsafe();
      Json out = Json::object();
      for (const auto field : fields) out[std::string(field.key)] = json_at(field.value);
      return out;
    }
    case element_type::INT64: {
      const std::int64_t number = value.get_int64().value_unsafe();
      return number >= 0 ? Json(static_cast<std::uint64_t>(number)) : Json(number);
    }
    case element_type::UINT64:
      return value.get_uint64().value_unsafe();
    case element_type::DOUBLE:
      return value.get_double().value_unsafe();
    case element_type::STRING:
      return std::string(value.get_string().value_unsafe());
    case element_type::BOOL:
      return value.get_bool().value_unsafe();
    case element_type::NULL_VALUE:
      break;
  }
  return nullptr;
}

// The members of one object that the reader takes, found in one pass over it. A key given twice
// keeps its last value, as the JSON parser does. Members are then checked in the order of `names`,
// so the first error reported does not depend on the order of keys in the text. The search for a
// key starts after the last one found: text this file wrote has its keys in the order of `names`.
template <std::size_t N>
class Members {
 public:
  Members(element value, const Path& path, const std::array<std::string_view, N>& names)
      : m_path(path), m_names(names) {
    const dom::object object = object_at(value, path);
    std::size_t next = 0;
    // The iterator's own key and value, not a key-value pair copied out of it: this loop runs
    // for every member of every line.
    const auto end = object.end();
    for (auto field = object.begin(); field != end; ++field) {
      const std::string_view key = field.key();
      for (std::size_t tried = 0, i = next; tried < N; ++tried, i = i + 1 == N ? 0 : i + 1) {
        if (key == m_names[i]) {
          m_values[i] = field.value();
          m_found[i] = true;
          next = i + 1 == N ? 0 : i + 1;
          break;
        }
      }
    }
  }

  Path path(std::size_t i) const { return m_path.member(m_names[i]); }

  // The member `i`. Throws Error naming it when it is absent.
  element required(std::size_t i) const {
    if (!m_found[i]) wrong(path(i), "is missing");
    return m_values[i];
  }

  // The member `i`, or nothing when it is absent.
  std::optional<element> optional(std::size_t i) const {
    return m_found[i] ? std::optional<element>(m_values[i]) : std::nullopt;
  }

 private:
  const Path& m_path;
  const std::array<std::string_view, N>& m_names;
  std::array<element, N> m_values{};
  std::array<bool, N> m_found{};
};

constexpr std::array<std::string_view, 4> kBoxKeys = {"x", "y", "w", "h"};

Box read_box(element value, const Path& path) {
  const Members box(value, path, kBoxKeys);
  std::array<double, 4> sides{};
  for (std::size_t i = 0; i < sides.size(); ++i) sides[i] = number_at(box.required(i), box.path(i));
  return Box{sides[0], sides[1], sides[2], sides[3]};
}

constexpr std::array<std::string_view, 4> kLineKeys = {"id", "text", "raw", "box"};

BlockLine read_line(element value, const Path& path) {
  enum { kId, kText, kRaw, kBox };
  const Members members(value, path, kLineKeys);
  BlockLine line;
  line.id = integer_at(members.required(kId), members.path(kId));
  const std::string_view text = view_at(members.required(kText), members.path(kText));
  const std::string_view raw = view_at(members.required(kRaw), members.path(kRaw));
  line.text = utf16(text);
  // Most lines have neither indentation nor trailing blanks: then both share one string.
  line.raw = raw == text ? line.text : utf16(raw);
  line.box = read_box(members.required(kBox), members.path(kBox));
  return line;
}

std::vector<BlockLine> read_lines(element value, const Path& path) {
  const dom::array items = array_at(value, path);
  std::vector<BlockLine> lines;
  lines.reserve(items.size());
  std::size_t i = 0;
  for (const element item : items) lines.push_back(read_line(item, path.at(i++)));
  return lines;
}

constexpr std::array<std::string_view, 5> kBlockKeys = {"type", "lines", "level", "ordered",
                                                        "rows"};

Block read_block(element value, const Path& path) {
  enum { kType, kLines, kLevel, kOrdered, kRows };
  const Members members(value, path, kBlockKeys);
  Block block;
  std::string_view name;
  const auto type = members.required(kType).get(name) ? std::nullopt : parse_block_type(name);
  if (!type) wrong(members.path(kType), "is not a block type");
  block.type = *type;
  block.lines = read_lines(members.required(kLines), members.path(kLines));
  if (const auto level = members.optional(kLevel)) {
    const std::int64_t number = integer_at(*level, members.path(kLevel));
    if (number < 1 || number > 3) wrong(members.path(kLevel), "is not 1, 2 or 3");
    block.level = static_cast<int>(number);
  }
  if (const auto ordered = members.optional(kOrdered)) {
    bool flag = false;
    if (ordered->get(flag)) wrong(members.path(kOrdered), "is not a boolean");
    block.ordered = flag;
  }
  if (const auto rows = members.optional(kRows)) {
    const Path rows_path = members.path(kRows);
    const dom::array items = array_at(*rows, rows_path);
    block.rows.emplace();
    block.rows->reserve(items.size());
    std::size_t i = 0;
    for (const element row : items) block.rows->push_back(read_lines(row, rows_path.at(i++)));
  }
  return block;
}

constexpr std::array<std::string_view, 8> kMetaKeys = {"wordCount",    "lineCount", "blockCount",
                                                       "capturedAt",   "os",        "modelId",
                                                       "modelVersion", "source"};

CaptureMeta read_meta(element value, const Path& path) {
  enum { kWordCount, kLineCount, kBlockCount, kCapturedAt, kOs, kModelId, kModelVersion, kSource };
  const Members members(value, path, kMetaKeys);
  auto integer = [&](std::size_t i) { return integer_at(members.required(i), members.path(i)); };
  auto string = [&](std::size_t i) { return string_at(members.required(i), members.path(i)); };
  CaptureMeta meta;
  meta.wordCount = integer(kWordCount);
  meta.lineCount = integer(kLineCount);
  meta.blockCount = integer(kBlockCount);
  meta.capturedAt = string(kCapturedAt);
  meta.os = string(kOs);
  meta.modelId = string(kModelId);
  meta.modelVersion = string(kModelVersion);
  if (const auto source = members.optional(kSource)) {
    object_at(*source, members.path(kSource));
    meta.source = json_at(*source);
  }
  return meta;
}

constexpr std::array<std::string_view, 2> kPartKeys = {"blocks", "meta"};

std::vector<CapturePart> read_parts(element value, const Path& path) {
  enum { kBlocks, kMeta };
  const dom::array items = array_at(value, path);
  std::vector<CapturePart> parts;
  parts.reserve(items.size());
  std::size_t i = 0;
  for (const element item : items) {
    const Path part_path = path.at(i++);
    const Members members(item, part_path, kPartKeys);
    const Path blocks_path = members.path(kBlocks);
    const dom::array blocks = array_at(members.required(kBlocks), blocks_path);
    CapturePart part;
    part.blocks.reserve(blocks.size());
    std::size_t b = 0;
    for (const element block : blocks)
      part.blocks.push_back(read_block(block, blocks_path.at(b++)));
    part.meta = read_meta(members.required(kMeta), members.path(kMeta));
    parts.push_back(std::move(part));
  }
  return parts;
}

std::vector<CapturePart> read_tree(element value) {
  return read_parts(value, Path{nullptr, "parts", 0});
}

constexpr std::array<std::string_view, 4> kCleanedKeys = {"cleaners", "parts", "report", "at"};

CleanedVersion read_cleaned(element value) {
  enum { kCleaners, kParts, kReport, kAt };
  const Path path{nullptr, "cleaned", 0};
  const Members members(value, path, kCleanedKeys);
  CleanedVersion cleaned;
  const Path cleaners_path = members.path(kCleaners);
  std::size_t i = 0;
  for (const element id : array_at(members.required(kCleaners), cleaners_path)) {
    cleaned.cleaners.append(string_at(id, cleaners_path.at(i++)));
  }
  cleaned.parts = read_parts(members.required(kParts), members.path(kParts));
  cleaned.report = json_at(members.required(kReport));
  cleaned.at = string_at(members.required(kAt), members.path(kAt));
  return cleaned;
}

// Reads a JSON text with `read`. The whole text is checked before any record is made, so broken
// JSON is reported before a value of the wrong shape. Each thread keeps one parser, whose buffers
// serve the next text.
template <typename Read>
auto read_text(std::string_view text, Read read) -> decltype(read(element())) {
  // Nesting is bounded as every other JSON read here is: a deeper text goes to the general
  // parser below, whose message says so.
  thread_local dom::parser parser = [] {
    dom::parser made;
    if (made.allocate(0, json::kMaxDepth)) throw std::bad_alloc();
    return made;
  }();
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::string_view body =
      text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
  element root;
  const simdjson::error_code error = parser.parse(body.data(), body.size()).get(root);
  if (!error) return read(root);
  // Broken JSON: the general parser's message names the fault, its line and its column.
  const Json value = json::parse(text);
  // Well-formed all the same. The general parser takes integers beyond 64 bits (as doubles); its
  // compact text of the value is read instead.
  const std::string compact = json::dump(value);
  if (parser.parse(compact.data(), compact.size()).get(root)) {
    throw Error(simdjson::error_message(error));
  }
  return read(root);
}

// The text writers: what json::dump writes of the to_json values, written straight out. A
// stored tree of a long document has a million lines, and its JSON tree cost some 1.3 KB a line.
void append_text(std::string& out, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  json::append_string(out, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void append_line(std::string& out, const BlockLine& line) {
  out += R"({"id":)";
  out += std::to_string(line.id);
  out += R"(,"text":)";
  append_text(out, line.text);
  out += R"(,"raw":)";
  append_text(out, line.raw);
  out += R"(,"box":)";
  json::append_box(out, line.box);
  out += '}';
}

void append_block(std::string& out, const Block& block) {
  out += R"({"type":")";
  out += block_type_name(block.type);
  out += R"(","lines":)";
  json::append_array(out, block.lines, append_line);
  if (block.level) out += R"(,"level":)" + std::to_string(*block.level);
  if (block.ordered) out += *block.ordered ? R"(,"ordered":true)" : R"(,"ordered":false)";
  if (block.rows) {
    out += R"(,"rows":)";
    json::append_array(out, *block.rows, [](std::string& text, const std::vector<BlockLine>& row) {
      json::append_array(text, row, append_line);
    });
  }
  out += '}';
}

void append_part(std::string& out, const CapturePart& part) {
  out += R"({"blocks":)";
  json::append_array(out, part.blocks, append_block);
  out += R"(,"meta":{"wordCount":)" + std::to_string(part.meta.wordCount);
  out += R"(,"lineCount":)" + std::to_string(part.meta.lineCount);
  out += R"(,"blockCount":)" + std::to_string(part.meta.blockCount);
  const std::pair<const char*, const QString*> texts[] = {
      {R"(,"capturedAt":)", &part.meta.capturedAt},
      {R"(,"os":)", &part.meta.os},
      {R"(,"modelId":)", &part.meta.modelId},
      {R"(,"modelVersion":)", &part.meta.modelVersion}};
  for (const auto& [key, text] : texts) {
    out += key;
    append_text(out, *text);
  }
  if (part.meta.source) out += R"(,"source":)" + json::dump(*part.meta.source);
  out += "}}";
}

void append_parts(std::string& out, const std::vector<CapturePart>& parts) {
  json::append_array(out, parts, append_part);
}

}  // namespace

Json to_json(const BlockLine& line) {
  return Json::object({{"id", line.id},
                       {"text", utf8(line.text)},
                       {"raw", utf8(line.raw)},
                       {"box", box_json(line.box)}});
}

Json to_json(const Block& block) {
  Json out = Json::object();
  out["type"] = std::string(block_type_name(block.type));
  out["lines"] = array_json(block.lines);
  if (block.level) out["level"] = *block.level;
  if (block.ordered) out["ordered"] = *block.ordered;
  if (block.rows) {
    Json rows = Json::array();
    for (const auto& row : *block.rows) rows.push_back(array_json(row));
    out["rows"] = std::move(rows);
  }
  return out;
}

Json to_json(const CapturePart& part) {
  return Json::object({{"blocks", array_json(part.blocks)}, {"meta", meta_json(part.meta)}});
}

Json to_json(const std::vector<CapturePart>& parts) { return array_json(parts); }

Json to_json(const CleanedVersion& cleaned) {
  Json cleaners = Json::array();
  for (const auto& id : cleaned.cleaners) cleaners.push_back(utf8(id));
  return Json::object({{"cleaners", std::move(cleaners)},
                       {"parts", to_json(cleaned.parts)},
                       {"report", cleaned.report},
                       {"at", utf8(cleaned.at)}});
}

// A JSON value is read through its compact text, so one reader serves values and stored texts.
std::vector<CapturePart> parts_from_json(const Json& value) {
  return read_text(json::dump(value), read_tree);
}

CleanedVersion cleaned_from_json(const Json& value) {
  return read_text(json::dump(value), read_cleaned);
}

QString tree_json(const std::vector<CapturePart>& parts) {
  std::string out;
  append_parts(out, parts);
  return QString::fromStdString(out);
}

std::string to_json_text(const CapturePart& part) {
  std::string out;
  append_part(out, part);
  return out;
}

std::vector<CapturePart> parse_tree_json(const QString& text) {
  return parse_tree_json_utf8(text.toStdString());
}

std::vector<CapturePart> parse_tree_json_utf8(std::string_view text) {
  return read_text(text, read_tree);
}

QString clean_json(const CleanedVersion& cleaned) {
  std::string out = R"({"cleaners":)";
  Json cleaners = Json::array();
  for (const auto& id : cleaned.cleaners) cleaners.push_back(utf8(id));
  out += json::dump(cleaners);
  out += R"(,"parts":)";
  append_parts(out, cleaned.parts);
  out += R"(,"report":)";
  out += json::dump(cleaned.report);
  out += R"(,"at":)";
  append_text(out, cleaned.at);
  out += '}';
  return QString::fromStdString(out);
}

CleanedVersion parse_clean_json(const QString& text) {
  return parse_clean_json_utf8(text.toStdString());
}

CleanedVersion parse_clean_json_utf8(std::string_view text) {
  return read_text(text, read_cleaned);
}

}  // namespace vantu::structure
