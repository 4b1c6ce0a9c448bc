#include "core/structure/tree_json.h"

#include <cmath>
#include <string>

#include "core/base/errors.h"

namespace vantu::structure {
namespace {

using json::Json;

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
  const char* key = nullptr;  // a member name, or nullptr for an index
  std::size_t index = 0;

  Path member(const char* name) const { return Path{this, name, 0}; }
  Path at(std::size_t i) const { return Path{this, nullptr, i}; }

  std::string text() const {
    std::string out = parent ? parent->text() : std::string();
    if (key) {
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

const Json& member(const Json& object, const Path& path, const char* name) {
  auto found = object.find(name);
  if (found == object.end()) wrong(path.member(name), "is missing");
  return *found;
}

const Json& object_at(const Json& value, const Path& path) {
  if (!value.is_object()) wrong(path, "is not an object");
  return value;
}

const Json& array_at(const Json& value, const Path& path) {
  if (!value.is_array()) wrong(path, "is not an array");
  return value;
}

QString string_at(const Json& value, const Path& path) {
  if (!value.is_string()) wrong(path, "is not a string");
  return QString::fromStdString(value.get_ref<const std::string&>());
}

double number_at(const Json& value, const Path& path) {
  if (!value.is_number()) wrong(path, "is not a number");
  return value.get<double>();
}

std::int64_t integer_at(const Json& value, const Path& path) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::trunc(number) == number && std::abs(number) < 9.2e18) {
      return static_cast<std::int64_t>(number);
    }
  }
  wrong(path, "is not an integer");
}

Box read_box(const Json& value, const Path& path) {
  object_at(value, path);
  return Box{number_at(member(value, path, "x"), path.member("x")),
             number_at(member(value, path, "y"), path.member("y")),
             number_at(member(value, path, "w"), path.member("w")),
             number_at(member(value, path, "h"), path.member("h"))};
}

BlockLine read_line(const Json& value, const Path& path) {
  object_at(value, path);
  BlockLine line;
  line.id = integer_at(member(value, path, "id"), path.member("id"));
  line.text = string_at(member(value, path, "text"), path.member("text"));
  line.raw = string_at(member(value, path, "raw"), path.member("raw"));
  line.box = read_box(member(value, path, "box"), path.member("box"));
  return line;
}

std::vector<BlockLine> read_lines(const Json& value, const Path& path) {
  array_at(value, path);
  std::vector<BlockLine> lines;
  lines.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) lines.push_back(read_line(value[i], path.at(i)));
  return lines;
}

Block read_block(const Json& value, const Path& path) {
  object_at(value, path);
  Block block;
  const Json& type = member(value, path, "type");
  const auto parsed =
      type.is_string() ? parse_block_type(type.get_ref<const std::string&>()) : std::nullopt;
  if (!parsed) wrong(path.member("type"), "is not a block type");
  block.type = *parsed;
  block.lines = read_lines(member(value, path, "lines"), path.member("lines"));
  if (auto level = value.find("level"); level != value.end()) {
    const std::int64_t number = integer_at(*level, path.member("level"));
    if (number < 1 || number > 3) wrong(path.member("level"), "is not 1, 2 or 3");
    block.level = static_cast<int>(number);
  }
  if (auto ordered = value.find("ordered"); ordered != value.end()) {
    if (!ordered->is_boolean()) wrong(path.member("ordered"), "is not a boolean");
    block.ordered = ordered->get<bool>();
  }
  if (auto rows = value.find("rows"); rows != value.end()) {
    const Path rows_path = path.member("rows");
    array_at(*rows, rows_path);
    block.rows.emplace();
    block.rows->reserve(rows->size());
    for (std::size_t i = 0; i < rows->size(); ++i) {
      block.rows->push_back(read_lines((*rows)[i], rows_path.at(i)));
    }
  }
  return block;
}

CaptureMeta read_meta(const Json& value, const Path& path) {
  object_at(value, path);
  CaptureMeta meta;
  meta.wordCount = integer_at(member(value, path, "wordCount"), path.member("wordCount"));
  meta.lineCount = integer_at(member(value, path, "lineCount"), path.member("lineCount"));
  meta.blockCount = integer_at(member(value, path, "blockCount"), path.member("blockCount"));
  meta.capturedAt = string_at(member(value, path, "capturedAt"), path.member("capturedAt"));
  meta.os = string_at(member(value, path, "os"), path.member("os"));
  meta.modelId = string_at(member(value, path, "modelId"), path.member("modelId"));
  meta.modelVersion = string_at(member(value, path, "modelVersion"), path.member("modelVersion"));
  if (auto source = value.find("source"); source != value.end()) {
    meta.source = object_at(*source, path.member("source"));
  }
  return meta;
}

std::vector<CapturePart> read_parts(const Json& value, const Path& path) {
  array_at(value, path);
  std::vector<CapturePart> parts;
  parts.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Path part_path = path.at(i);
    const Json& part = object_at(value[i], part_path);
    const Json& blocks = array_at(member(part, part_path, "blocks"), part_path.member("blocks"));
    CapturePart out;
    out.blocks.reserve(blocks.size());
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      out.blocks.push_back(read_block(blocks[b], part_path.member("blocks").at(b)));
    }
    out.meta = read_meta(member(part, part_path, "meta"), part_path.member("meta"));
    parts.push_back(std::move(out));
  }
  return parts;
}

Json parse_text(const QString& text) { return json::parse(text.toStdString()); }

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

std::vector<CapturePart> parts_from_json(const Json& value) {
  return read_parts(value, Path{nullptr, "parts", 0});
}

CleanedVersion cleaned_from_json(const Json& value) {
  const Path path{nullptr, "cleaned", 0};
  object_at(value, path);
  CleanedVersion cleaned;
  const Path cleaners_path = path.member("cleaners");
  const Json& cleaners = array_at(member(value, path, "cleaners"), cleaners_path);
  for (std::size_t i = 0; i < cleaners.size(); ++i) {
    cleaned.cleaners.append(string_at(cleaners[i], cleaners_path.at(i)));
  }
  cleaned.parts = read_parts(member(value, path, "parts"), path.member("parts"));
  cleaned.report = member(value, path, "report");
  cleaned.at = string_at(member(value, path, "at"), path.member("at"));
  return cleaned;
}

QString tree_json(const std::vector<CapturePart>& parts) {
  return QString::fromStdString(json::dump(to_json(parts)));
}

std::vector<CapturePart> parse_tree_json(const QString& text) {
  return parts_from_json(parse_text(text));
}

QString clean_json(const CleanedVersion& cleaned) {
  return QString::fromStdString(json::dump(to_json(cleaned)));
}

CleanedVersion parse_clean_json(const QString& text) { return cleaned_from_json(parse_text(text)); }

}  // namespace vantu::structure
