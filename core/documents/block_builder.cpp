/*
 * Gives text made-up positions, either as lines of blocks whose type the caller knows or as loose
 * entries for the layout model. In BlockBuilder, line and code both end in next_line, which counts
 * the line in the budget, hands out the next id and moves y down; block, list and table are built
 * on line. Ids and y therefore follow the order of the calls. layoutTextLines keeps no state
 * between calls and scales its heights by the median size.
 */
#include "core/documents/block_builder.h"

#include <algorithm>

#include "core/base/text.h"
#include "core/structure/text_utils.h"

namespace vantu::documents {
namespace {

using structure::Block;
using structure::BlockLine;

constexpr double kCharWidth = 0.006;
constexpr double kLeft = 0.02;
// Four times kCharWidth (4 * 0.006 = 0.024), which makes a level four columns wide; the two must
// change together.
constexpr double kIndentStep = 0.024;
constexpr double kLineStep = 0.001;
constexpr double kLineHeight = 0.01;

}  // namespace

BlockLine BlockBuilder::next_line(const QString& text, const QString& raw, double x) {
  // Counted first, so a line that breaks the budget throws before it uses up an id or moves y.
  m_budget.add_line(text.size());
  m_y += kLineStep;
  const QString normalised = structure::normaliseText(text);
  // An empty text still gets a box one character wide.
  const double width = kCharWidth * double(std::max<qsizetype>(1, normalised.size()));
  return BlockLine{m_counter++, normalised, raw, {x, m_y, width, kLineHeight}};
}

BlockLine BlockBuilder::line(const QString& text, int indent) {
  m_budget.check_room(1, text.size());  // before trimming copies a text too long to keep
  return next_line(text, structure::trim_end(text), kLeft + indent * kIndentStep);
}

BlockLine BlockBuilder::code(const QString& text) {
  m_budget.check_room(1, text.size());
  int columns = 0;
  // Only leading whitespace counts, and a tab adds a flat 4 wherever it stands. A tab and two
  // spaces make 6 columns, so x = 0.02 + 6 * 0.006 = 0.056.
  for (const QChar c : text) {
    if (c == '\t') {
      columns += 4;
    } else if (text::is_space(c)) {
      columns += 1;
    } else {
      break;
    }
  }
  return next_line(text, structure::trim_end(text), kLeft + kCharWidth * columns);
}

Block BlockBuilder::block(structure::BlockType type, const QStringList& texts,
                          std::optional<int> level, std::optional<bool> ordered) {
  Block result;
  result.type = type;
  result.level = level;
  result.ordered = ordered;
  result.lines.reserve(std::size_t(texts.size()));
  for (const QString& text : texts) result.lines.push_back(line(text));
  return result;
}

Block BlockBuilder::list(bool ordered, const std::vector<ListItem>& items) {
  Block result;
  result.type = structure::BlockType::List;
  result.ordered = ordered;
  result.lines.reserve(items.size());
  for (const ListItem& item : items) result.lines.push_back(line(item.text, item.level));
  return result;
}

Block BlockBuilder::table(const std::vector<QStringList>& rows) {
  qsizetype columns = 0;
  for (const auto& row : rows) columns = std::max(columns, row.size());
  // Padding makes rows x columns cells of a few long rows among many short ones.
  m_budget.check_room(std::int64_t(rows.size()) * columns, 0);
  Block result;
  result.type = structure::BlockType::Table;
  // Engages the optional, so even a table without rows has a rows value.
  result.rows.emplace();
  result.rows->reserve(rows.size());
  result.lines.reserve(rows.size() * std::size_t(columns));
  for (const auto& row : rows) {
    std::vector<BlockLine> cells;
    cells.reserve(std::size_t(columns));
    for (qsizetype i = 0; i < columns; ++i) {
      // A missing cell becomes an empty line with its own id, and it counts in the budget like the
      // others.
      cells.push_back(line(i < row.size() ? row[i] : QString()));
      // A copy of the cell, not a second call to line, so both places carry the same id.
      result.lines.push_back(cells.back());
    }
    result.rows->push_back(std::move(cells));
  }
  return result;
}

std::vector<structure::InputLine> layoutTextLines(const std::vector<TextEntry>& entries) {
  std::vector<double> sizes;
  sizes.reserve(entries.size());
  // An absent size enters the median as 1, but further down it takes the median itself and so gets
  // the plain height 0.012.
  for (const auto& entry : entries) sizes.push_back(entry.size.value_or(1));
  double m = median(std::move(sizes));
  // The median is a divisor below and can be 0 when sizes are 0.
  if (m == 0) m = 1;
  std::vector<structure::InputLine> lines;
  lines.reserve(entries.size());
  double y = 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const TextEntry& entry = entries[k];
    y += entry.gap_before ? 2 : 1;
    // The cap is reached at 160 characters: 160 * 0.006 = 0.96.
    const double width =
        std::min(0.96, kCharWidth * double(std::max<qsizetype>(1, entry.text.size())));
    lines.push_back({std::int64_t(k),
                     entry.text,
                     {0.02 + 0.02 * entry.indent, y, width, 0.012 * entry.size.value_or(m) / m},
                     std::nullopt});
  }
  return lines;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  // Puts the middle value in place with nothing larger before it, so for an even count the lower
  // middle is the maximum of the front part. For 4, 1, 3, 2 these are 3 and 2, giving 2.5.
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  if (values.size() % 2 == 1) return values[middle];
  const double upper = values[middle];
  const double lower = *std::max_element(values.begin(), values.begin() + middle);
  return (lower + upper) / 2;
}

}  // namespace vantu::documents
