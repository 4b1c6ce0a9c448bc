#include "core/structure/visual_text.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/base/text.h"
#include "core/structure/text_utils.h"

namespace vantu::structure {
namespace {

constexpr int kWidth = kVisualWidth;
constexpr double kFallbackCharWidth = 0.01;

// The visual text as it is written, line by line: lines are separated by line feeds and lose
// their trailing spaces and tabs on the way in.
class Output {
 public:
  void line(qsizetype spaces, QStringView text) {
    if (m_lines++ > 0) m_text += u'\n';
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
    if (text.isEmpty()) return;
    m_text.resize(m_text.size() + spaces, u' ');
    m_text += text;
  }
  qsizetype lines() const { return m_lines; }
  QString take() { return std::move(m_text); }

 private:
  QString m_text;
  qsizetype m_lines = 0;
};

// The first piece of a word too long for the width: the width in code units, one less when that
// would split a surrogate pair, and the whole pair when the width cannot hold it at all.
qsizetype cut_length(QStringView piece, qsizetype width) {
  if (piece[width - 1].isHighSurrogate() && piece[width].isLowSurrogate()) {
    return width > 1 ? width - 1 : 2;
  }
  return width;
}

// Calls emit with each line of the text wrapped to the width (see wrap_text).
template <typename Emit>
void wrap(QStringView text, int width, Emit emit) {
  // Normalised text that fits is its own single line; most lines are.
  if (text.size() <= width && !text.startsWith(u' ') && !text.endsWith(u' ') &&
      !text.contains(u"  ")) {
    emit(text);
    return;
  }
  QString current;
  bool any = false;
  auto flush = [&] {
    emit(QStringView(current));
    any = true;
    current.clear();
  };
  for (QStringView piece : text.split(u' ', Qt::SkipEmptyParts)) {
    while (piece.size() > width) {
      if (!current.isEmpty()) flush();
      const qsizetype cut = cut_length(piece, width);
      emit(piece.left(cut));
      any = true;
      piece = piece.mid(cut);
    }
    if (piece.isEmpty()) continue;
    if (current.isEmpty()) {
      current = piece.toString();
    } else if (current.size() + 1 + piece.size() <= width) {
      current += u' ';
      current += piece;
    } else {
      flush();
      current = piece.toString();
    }
  }
  if (!current.isEmpty() || !any) flush();
}

// Calls f for every line of the tree in order: the cells of blocks with rows, else the lines.
template <typename F>
void for_each_line(const BlockTree& blocks, F f) {
  for (const auto& block : blocks) {
    if (block.rows) {
      for (const auto& row : *block.rows) {
        for (const auto& cell : row) f(cell);
      }
    } else {
      for (const auto& line : block.lines) f(line);
    }
  }
}

// How box positions map to columns: the median width of one character and the leftmost x.
struct Grid {
  double char_width = kFallbackCharWidth;
  double left = 0;

  explicit Grid(const BlockTree& blocks) {
    std::vector<double> widths;
    bool any = false;
    for_each_line(blocks, [&](const BlockLine& line) {
      left = any ? std::min(left, line.box.x) : line.box.x;
      any = true;
      if (!line.text.isEmpty()) widths.push_back(line.box.w / double(line.text.size()));
    });
    if (widths.empty()) return;
    const std::size_t middle = widths.size() / 2;
    std::nth_element(widths.begin(), widths.begin() + middle, widths.end());
    double median = widths[middle];
    if (widths.size() % 2 == 0) {
      median = (*std::max_element(widths.begin(), widths.begin() + middle) + median) / 2;
    }
    if (median != 0) char_width = median;
  }

  // Columns from the left edge, halves rounded up, never below 0. Anything past the grid is
  // pulled back by place() anyway, so huge values are capped before they reach an int.
  int indent(const Box& box) const {
    const double columns = (box.x - left) / char_width;
    if (!(columns > 0)) return 0;
    const double capped = std::min(columns, 2.0 * kWidth);
    const double floor = std::floor(capped);
    return static_cast<int>(capped - floor >= 0.5 ? floor + 1 : floor);
  }

  // The lines [begin, end) of one row as one line of the grid, each at its own column and at
  // least a blank after the one before. Gives false, writing nothing, when the row does not fit
  // the grid; its lines are then placed one after another.
  bool place_row(const std::vector<BlockLine>& lines, std::size_t begin, std::size_t end,
                 Output& out) const {
    QString row;
    for (std::size_t k = begin; k < end; ++k) {
      if (lines[k].text.isEmpty()) continue;
      const qsizetype column = indent(lines[k].box);
      if (row.size() < column) {
        row.resize(column, u' ');
      } else if (!row.isEmpty()) {
        row += u' ';
      }
      row += lines[k].text;
      if (row.size() > kWidth) return false;
    }
    out.line(0, row);
    return true;
  }

  // The text wrapped to the grid, each segment after the line's indent unless that would pass
  // the last column, in which case the segment ends at the last column.
  void place(QStringView text, const Box& box, Output& out) const {
    const int line_indent = indent(box);
    wrap(text, kWidth, [&](QStringView segment) {
      qsizetype spaces = line_indent;
      if (spaces + segment.size() > kWidth) {
        spaces = std::max<qsizetype>(0, kWidth - segment.size());
      }
      out.line(spaces, segment);
    });
  }
};

// Whether the second line continues the first one's row: the recogniser gives the cells of a
// row (a listing's columns, a table row's cells, a menu item and its shortcut) as lines that
// stand side by side at one height.
bool same_row(const BlockLine& first, const BlockLine& second) {
  const Box& a = first.box;
  const Box& b = second.box;
  const double middle_a = a.y + a.h / 2;
  const double middle_b = b.y + b.h / 2;
  return std::abs(middle_a - middle_b) < std::min(a.h, b.h) / 2 && b.x >= a.x + a.w * 0.98;
}

QString rule(QChar left, QChar junction, QChar right, const std::vector<qsizetype>& widths) {
  QString out(left);
  for (std::size_t c = 0; c < widths.size(); ++c) {
    if (c > 0) out += junction;
    out += QString(widths[c] + 2, u'\u2500');
  }
  out += right;
  return out;
}

// Column widths: the longest cell text (at least 1), then the widest column (leftmost first)
// narrowed one step at a time until the table fits the grid or every column is 1 wide.
std::vector<qsizetype> column_widths(const TextRows& rows) {
  const std::size_t columns = rows[0].size();
  std::vector<qsizetype> widths(columns, 1);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  const qsizetype budget = kWidth - (3 * qsizetype(columns) + 1);
  qsizetype total = 0;
  for (qsizetype width : widths) total += width;
  while (total > budget) {
    const auto widest = std::max_element(widths.begin(), widths.end());
    if (*widest <= 1) break;
    --*widest;
    --total;
  }
  return widths;
}

void box_table(const Block& block, Output& out) {
  const TextRows rows = padRows(tableCells(block));
  if (rows.empty() || rows[0].isEmpty()) {
    out.line(0, {});
    return;
  }
  const std::vector<qsizetype> widths = column_widths(rows);
  out.line(0, rule(u'\u250C', u'\u252C', u'\u2510', widths));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<QStringList> cells;
    qsizetype height = 0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
      cells.push_back(wrap_text(rows[r][c], int(widths[c])));
      height = std::max(height, cells.back().size());
    }
    for (qsizetype t = 0; t < height; ++t) {
      QString line(u'\u2502');
      for (std::size_t c = 0; c < widths.size(); ++c) {
        const QString segment = t < cells[c].size() ? cells[c][t] : QString();
        line += u' ';
        line += segment;
        line += QString(std::max<qsizetype>(0, widths[c] - segment.size()), u' ');
        line += u" \u2502";
      }
      out.line(0, line);
    }
    out.line(0, r + 1 < rows.size() ? rule(u'\u251C', u'\u253C', u'\u2524', widths)
                                    : rule(u'\u2514', u'\u2534', u'\u2518', widths));
  }
}

void visual_block(const Block& block, const Grid& grid, Output& out) {
  if (block.type == BlockType::Table) return box_table(block, out);
  const qsizetype before = out.lines();
  if (block.type == BlockType::Code) {
    // Indentation comes from where each line sits on screen, not from its leading spaces.
    for (const auto& line : block.lines) {
      for (QStringView piece : QStringView(line.raw).split(u'\n')) {
        grid.place(text::trimmed(piece), line.box, out);
      }
    }
  } else {
    for (std::size_t i = 0; i < block.lines.size();) {
      std::size_t end = i + 1;
      while (end < block.lines.size() && same_row(block.lines[end - 1], block.lines[end])) ++end;
      if (end - i == 1 || !grid.place_row(block.lines, i, end, out)) {
        for (std::size_t k = i; k < end; ++k) {
          grid.place(block.lines[k].text, block.lines[k].box, out);
        }
      }
      i = end;
    }
  }
  if (out.lines() == before) out.line(0, {});  // a block without lines still takes its line
}

}  // namespace

QStringList wrap_text(const QString& text, int width) {
  QStringList lines;
  wrap(text, width, [&](QStringView line) { lines.append(line.toString()); });
  return lines;
}

QString render_visual(const BlockTree& blocks) {
  const Grid grid(blocks);
  Output out;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) out.line(0, {});  // the blank line between blocks
    visual_block(blocks[i], grid, out);
  }
  return out.take();
}

}  // namespace vantu::structure
