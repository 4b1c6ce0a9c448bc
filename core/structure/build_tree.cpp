/*
 * Turns the text of an answer into a block tree in stages, each relying on the ones before it. The
 * JSON is first read into plain records of line ids, while the input lines are indexed by id and
 * their words collected. The ids are then checked against that index, the blocks are filled with
 * text and boxes taken from the input lines, and the finished tree is compared with the input once
 * more. The first failed check throws, so no partial tree is returned.
 */
#include "core/structure/build_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/base/json.h"
#include "core/base/text.h"
#include "core/structure/decimal_text.h"
#include "core/structure/structure_errors.h"
#include "core/structure/text_utils.h"

namespace vantu::structure {
namespace {

using json::Json;

// A line id as the answer gave it: any JSON number with an integral value. Ids too large for
// 64 bits can match no input line but still have to be named in messages.
struct Id {
  // Holds the id only while fits is true; otherwise it stays 0 and number carries the size as a
  // double.
  std::int64_t value = 0;
  bool fits = true;
  double number = 0;

  // An id such as 1e30 is printed from its double, giving "1e+30" in the message; an id that fits
  // is printed as a plain integer.
  std::string text() const {
    return fits ? std::to_string(value) : shortest_decimal(number).toStdString();
  }
  bool operator==(const Id& other) const {
    return fits && other.fits ? value == other.value
                              : !fits && !other.fits && number == other.number;
  }
};

// Ids only, no text: the lines are looked up later. Level, ordered and rows stay unset when the
// answer leaves them out, and the tree keeps that difference.
struct AnswerBlock {
  BlockType type = BlockType::Paragraph;
  std::vector<Id> lineIds;
  std::optional<int> level;
  std::optional<bool> ordered;
  std::optional<std::vector<std::vector<Id>>> rows;
};

// Only the ids of dropped lines are kept. Their reasons are checked to be strings and then let go.
struct Answer {
  std::vector<AnswerBlock> blocks;
  std::vector<Id> dropped;
};

// The checks below all report through here. It never returns, so callers may use an optional right
// after the check that it holds a value.
[[noreturn]] void fail(const char* code, const std::string& message) {
  throw StructureError(code, message);
}

[[noreturn]] void wrong_shape(const std::string& detail) {
  fail("invalid_shape", "Model output has the wrong shape: " + detail);
}

// JSON objects and arrays both count as objects here, as they would to a script asking whether a
// value is an object; an array simply has none of the keys asked for.
bool is_object_like(const Json& value) { return value.is_object() || value.is_array(); }

// Gives null for a missing key and for a value that is not an object. A key holding JSON null is
// still found, so "level":null is refused and not treated as absent.
const Json* find(const Json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

// Gives nothing for a value that is no whole number: 40.0 becomes 40, while 1.5 and "1" are
// refused.
std::optional<Id> integer(const Json& value) {
  if (value.is_number_integer()) {
    // Unsigned values above the signed 64-bit maximum would wrap to negative ids if read as
    // signed, so they are kept as doubles.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
      return Id{0, false, value.get<double>()};
    }
    return Id{value.get<std::int64_t>(), true, 0};
  }
  if (!value.is_number_float()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
  // The bound lies just under 2^63, about 9.223e18, so the cast cannot overflow; larger whole
  // numbers are kept as doubles.
  if (std::abs(number) < 9.2e18) return Id{static_cast<std::int64_t>(number), true, 0};
  return Id{0, false, number};
}

// One bad element rejects the whole array. An empty array is accepted here, and callers that need
// an element check for that themselves.
std::optional<std::vector<Id>> integer_array(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<Id> ids;
  ids.reserve(value.size());
  for (const auto& element : value) {
    auto id = integer(element);
    if (!id) return std::nullopt;
    ids.push_back(*id);
  }
  return ids;
}

// Fields are checked in a fixed order: type, lineIds, level, ordered, rows. With several faults in
// a block, that order decides which message is thrown.
AnswerBlock read_block(const Json& value, std::size_t i) {
  const std::string where = "blocks[" + std::to_string(i) + "]";
  if (!is_object_like(value)) wrong_shape(where + " is not an object");
  AnswerBlock block;
  const Json* type = find(value, "type");
  const auto parsed_type = type && type->is_string()
                               ? parse_block_type(type->get_ref<const std::string&>())
                               : std::nullopt;
  if (!parsed_type) wrong_shape(where + ".type is not allowed");
  block.type = *parsed_type;

  const Json* line_ids = find(value, "lineIds");
  auto ids = line_ids ? integer_array(*line_ids) : std::nullopt;
  if (!ids || ids->empty()) wrong_shape(where + ".lineIds must be a non-empty integer array");
  block.lineIds = std::move(*ids);

  if (const Json* level = find(value, "level")) {
    // A level that is not a number becomes 0, which the next test refuses. Comparing as doubles
    // lets 2.0 pass as 2.
    const double number = level->is_number() ? level->get<double>() : 0;
    if (number != 1 && number != 2 && number != 3) wrong_shape(where + ".level must be 1, 2 or 3");
    block.level = static_cast<int>(number);
  }
  if (const Json* ordered = find(value, "ordered")) {
    if (!ordered->is_boolean()) wrong_shape(where + ".ordered must be boolean");
    block.ordered = ordered->get<bool>();
  }
  if (const Json* rows = find(value, "rows")) {
    if (!rows->is_array()) wrong_shape(where + ".rows must be an array of integer arrays");
    block.rows.emplace();
    for (const auto& row : *rows) {
      auto cells = integer_array(row);
      if (!cells) wrong_shape(where + ".rows must be an array of integer arrays");
      block.rows->push_back(std::move(*cells));
    }
  }
  return block;
}

// Here i is the position in the dropped array, used only to name the entry in messages.
Id read_dropped(const Json& value, std::size_t i) {
  const std::string where = "dropped[" + std::to_string(i) + "]";
  if (!is_object_like(value)) wrong_shape(where + " is not an object");
  const Json* line_id = find(value, "lineId");
  auto id = line_id ? integer(*line_id) : std::nullopt;
  if (!id) wrong_shape(where + ".lineId must be an integer");
  const Json* reason = find(value, "reason");
  if (!reason || !reason->is_string()) wrong_shape(where + ".reason must be a string");
  return *id;
}

// Checks the shape alone; whether the ids exist is left to check_ids. Both top-level arrays must
// be present, even when empty.
Answer parse_answer(const QString& text) {
  Json root;
  try {
    root = json::parse(text.toStdString());
  } catch (const Error& e) {
    fail("invalid_json", "Model output was not valid JSON: " + e.message());
  }
  if (!is_object_like(root)) wrong_shape("top level is not an object");
  const Json* blocks = find(root, "blocks");
  if (!blocks || !blocks->is_array()) wrong_shape("blocks is not an array");
  const Json* dropped = find(root, "dropped");
  if (!dropped || !dropped->is_array()) wrong_shape("dropped is not an array");
  Answer answer;
  answer.blocks.reserve(blocks->size());
  for (std::size_t i = 0; i < blocks->size(); ++i)
    answer.blocks.push_back(read_block((*blocks)[i], i));
  // Blocks are read before dropped entries, so a fault in a block is reported first when both have
  // one.
  for (std::size_t i = 0; i < dropped->size(); ++i)
    answer.dropped.push_back(read_dropped((*dropped)[i], i));
  return answer;
}

// Calls f with each word of a normalised text (words are separated by single spaces), without
// allocating a list. Stops and gives false as soon as f does.
template <typename F>
bool each_word(QStringView text, F f) {
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = text.indexOf(u' ', start);
    if (end < 0) end = text.size();
    // Empty stretches between spaces are skipped, so f never receives an empty word.
    if (end > start && !f(text.mid(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

// Hashes a view by its characters, so a word cut from the joined text finds the equal word cut
// from an input line.
struct ViewHash {
  std::size_t operator()(QStringView view) const noexcept { return qHash(view); }
};

// The input lines, indexed by id, with their normalised texts and the vocabulary of their words.
class Input {
 public:
  // Keeps a reference to the lines, so the caller's vector must outlive this object and stay
  // unchanged.
  explicit Input(const std::vector<InputLine>& lines) : m_lines(lines) {
    m_normalised.reserve(lines.size());
    // Ids usually count up from the first line's; then an id's position is plain arithmetic.
    m_consecutive = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      m_consecutive = m_consecutive && lines[i].id == lines[0].id + std::int64_t(i);
      m_normalised.push_back(normaliseText(lines[i].text));
    }
    // Ids 10, 3, 7 take this path. A repeated id also ends the consecutive run; emplace then keeps
    // its first position, the second is never marked used, and check_ids cannot succeed.
    if (!m_consecutive) {
      m_index.reserve(lines.size());
      for (std::size_t i = 0; i < lines.size(); ++i) m_index.emplace(lines[i].id, i);
    }
    // This must wait until all texts are normalised, because the vocabulary stores views into
    // those strings and copies no characters.
    for (const QString& text : m_normalised) {
      each_word(text, [this](QStringView word) {
        m_vocabulary.insert(word);
        return true;
      });
    }
  }

  // The position of the line with that id, or -1.
  std::ptrdiff_t index(const Id& id) const {
    // No lines also counts as consecutive, so the empty case has to leave before front() is
    // called.
    if (!id.fits || m_lines.empty()) return -1;
    if (m_consecutive) {
      const std::int64_t first = m_lines.front().id;
      // With ids 40 to 42, id 42 gives position 2, while 43 has a difference of 3, which is not
      // below the size.
      const bool inside = id.value >= first && id.value - first < std::int64_t(m_lines.size());
      return inside ? std::ptrdiff_t(id.value - first) : -1;
    }
    auto found = m_index.find(id.value);
    return found == m_index.end() ? -1 : std::ptrdiff_t(found->second);
  }
  std::size_t size() const { return m_lines.size(); }
  const InputLine& line(std::size_t i) const { return m_lines[i]; }
  const QString& normalised(std::size_t i) const { return m_normalised[i]; }
  bool known_word(QStringView word) const { return m_vocabulary.contains(word); }

 private:
  const std::vector<InputLine>& m_lines;
  std::vector<QString> m_normalised;
  bool m_consecutive = true;
  std::unordered_map<std::int64_t, std::size_t> m_index;
  // Its views point into m_normalised, whose strings must not change while this set is in use.
  std::unordered_set<QStringView, ViewHash> m_vocabulary;
};

std::string block_place(std::size_t i) { return "block " + std::to_string(i); }

// Both markers are negative, so neither can be mistaken for a block index, which starts at 0.
constexpr int kUnused = -2;
constexpr int kDropped = -1;

std::string place_name(int place) { return place == kDropped ? "dropped" : block_place(place); }

// Ensures that each input line is claimed exactly once, by a block's lineIds or by dropped. Blocks
// are checked in order, each table's rows straight after its ids, then the dropped ids, and last
// the lines nobody claimed.
void check_ids(const Answer& answer, const Input& input) {
  // One entry per input position, holding the block index or marker of its first claim, so that a
  // second claim can name both places.
  std::vector<int> first_user(input.size(), kUnused);
  auto use = [&](const Id& id, int place) {
    const std::ptrdiff_t index = input.index(id);
    if (index < 0) {
      fail("unknown_line",
           place_name(place) + " references line " + id.text() + ", which does not exist");
    }
    if (first_user[index] != kUnused) {
      fail("line_reused", "Line " + id.text() + " is used by both " +
                              place_name(first_user[index]) + " and " + place_name(place));
    }
    first_user[index] = place;
  };
  for (std::size_t i = 0; i < answer.blocks.size(); ++i) {
    const AnswerBlock& block = answer.blocks[i];
    for (const Id& id : block.lineIds) use(id, int(i));
    // Rows on other block types are not compared with lineIds; block_line checks later that their
    // ids exist.
    if (block.type != BlockType::Table) continue;
    const std::string table = "Table block " + std::to_string(i);
    if (!block.rows || block.rows->empty()) fail("table_mismatch", table + " has no rows");
    // Counts the cells met so far over all rows. For lineIds [3,4], rows [[3],[4]] and [[3,4]]
    // both match, while [[4,3]] fails at its first cell.
    std::size_t next = 0;
    for (const auto& row : *block.rows) {
      for (const Id& id : row) {
        if (next >= block.lineIds.size() || !(block.lineIds[next] == id)) {
          fail("table_mismatch", table + " rows do not match its lineIds in order");
        }
        ++next;
      }
    }
    // Catches rows that end early: lineIds [3,4] with rows [[3]] leaves next at 1.
    if (next != block.lineIds.size()) {
      fail("table_mismatch", table + " rows do not match its lineIds in order");
    }
  }
  for (const Id& id : answer.dropped) use(id, kDropped);
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (first_user[i] == kUnused) {
      fail("line_unaccounted",
           "Line " + std::to_string(input.line(i).id) + " was neither used nor dropped");
    }
  }
}

// Builds the line from the input alone. The normalised text goes to text, while raw comes from the
// recognised text with its indentation.
BlockLine block_line(const Id& id, const Input& input) {
  const std::ptrdiff_t index = input.index(id);
  // The lineIds and table cells have passed check_ids by now, so this can fail only for a cell in
  // the rows of another block type.
  if (index < 0) fail("unknown_line", "line " + id.text() + " does not exist");
  const InputLine& line = input.line(index);
  return BlockLine{line.id, input.normalised(index), trim_end(line.text), line.box};
}

// Keeps the order of the answer's blocks and ids. A line named in both lineIds and rows is copied
// into each.
BlockTree assemble(const Answer& answer, const Input& input) {
  BlockTree tree;
  tree.reserve(answer.blocks.size());
  for (const AnswerBlock& entry : answer.blocks) {
    Block block;
    block.type = entry.type;
    block.level = entry.level;
    block.ordered = entry.ordered;
    block.lines.reserve(entry.lineIds.size());
    for (const Id& id : entry.lineIds) block.lines.push_back(block_line(id, input));
    if (entry.rows) {
      block.rows.emplace();
      block.rows->reserve(entry.rows->size());
      for (const auto& row : *entry.rows) {
        std::vector<BlockLine> cells;
        cells.reserve(row.size());
        for (const Id& id : row) cells.push_back(block_line(id, input));
        block.rows->push_back(std::move(cells));
      }
    }
    tree.push_back(std::move(block));
  }
  return tree;
}

[[noreturn]] void unknown_word(QStringView word) {
  fail("word_not_in_ocr",
       "Word \"" + word.toString().toStdString() + "\" is not in the OCR output");
}

// A line whose text equals its input line's normalised text consists of recognised words only,
// so the vocabulary test of its words is settled by this comparison.
void verify_line(const BlockLine& line, std::size_t block, const Input& input) {
  // Looks the line up afresh by the id stored in the tree, so the test does not rely on how
  // assemble found it.
  const std::ptrdiff_t index = input.index(Id{line.id, true, 0});
  if (index < 0 || input.normalised(index) != line.text) {
    fail("text_mismatch", "Block " + std::to_string(block) + " line " + std::to_string(line.id) +
                              " text does not equal its OCR line");
  }
}

// Whether the word is the repair of a hyphen at the end of one line with the first word of the
// next. Lines without text are passed over, as joinLines passes over them.
bool is_hyphen_join(QStringView word, const Block& block) {
  // The last line that had text, so in "Fri-", an empty line, "day" the first and third count as
  // neighbours.
  const BlockLine* previous = nullptr;
  for (const BlockLine& line : block.lines) {
    if (line.text.isEmpty()) continue;
    if (previous) {
      const QStringView before = previous->text;
      // Without a space lastIndexOf gives -1, so the view starts at 0 and the whole line is the
      // last word.
      const QStringView last = before.mid(before.lastIndexOf(u' ') + 1);
      const QStringView after = line.text;
      const qsizetype space = after.indexOf(u' ');
      const QStringView first = space < 0 ? after : after.left(space);
      // "Fri-" and "day" give 4 - 1 + 3 = 6, the length of "Friday", which also starts with "Fri"
      // and ends with "day". The length test rules out extra letters in between.
      if (last.endsWith(u'-') && word.size() == last.size() - 1 + first.size() &&
          word.startsWith(last.chopped(1)) && word.endsWith(first)) {
        return true;
      }
    }
    previous = &line;
  }
  return false;
}

// A word of the joined text that was neither recognised nor is part of a line of the block can
// only come from repairing a hyphen; the first such word must be one.
// Joining changes words only where a line ends with a hyphen; without one, every word of the
// joined text is a word of a verified line and so recognised.
void verify_joined(const Block& block, const Input& input) {
  const bool any_hyphen =
      std::any_of(block.lines.begin(), block.lines.end(),
                  [](const BlockLine& line) { return line.text.endsWith(u'-'); });
  if (!any_hyphen) return;
  // The word views below point into this string, so it must stay alive for the whole walk.
  const QString joined = blockText(block);
  each_word(joined, [&](QStringView word) {
    if (input.known_word(word)) return true;
    const bool inside =
        std::any_of(block.lines.begin(), block.lines.end(),
                    [&](const BlockLine& line) { return line.text.contains(word); });
    if (inside) return true;
    if (!is_hyphen_join(word, block)) unknown_word(word);
    return false;
  });
}

void verify(const BlockTree& tree, const Input& input) {
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const Block& block = tree[i];
    // For a table the cells cover its lines, since check_ids has matched the two lists.
    if (block.rows) {
      for (const auto& row : *block.rows) {
        for (const auto& cell : row) verify_line(cell, i, input);
      }
    } else {
      for (const auto& line : block.lines) verify_line(line, i, input);
    }
    // The joined-text check applies to these three types alone; the other types are compared line
    // by line.
    if (block.type == BlockType::Paragraph || block.type == BlockType::Heading ||
        block.type == BlockType::Caption) {
      verify_joined(block, input);
    }
  }
}

}  // namespace

// Parsing comes first, so a malformed answer is refused before any line is normalised. Assembly
// must follow check_ids, which has by then settled the lineIds. With no lines, an answer with two
// empty arrays gives an empty tree.
BlockTree buildTree(const std::vector<InputLine>& lines, const QString& answer) {
  const Answer parsed = parse_answer(answer);
  const Input input(lines);
  check_ids(parsed, input);
  BlockTree tree = assemble(parsed, input);
  verify(tree, input);
  return tree;
}

}  // namespace vantu::structure
