#include "tools/ocr/text_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/ocr/utf8.h"

namespace vantu_ocr {
namespace {

// Zero for spans that are apart or touch. Without the floor at zero, two negative overlaps would
// multiply to a positive area in is_mark.
int overlap(int a_start, int a_size, int b_start, int b_size) {
  return std::max(0, std::min(a_start + a_size, b_start + b_size) - std::max(a_start, b_start));
}

// Whether the word is the marked shape and nothing else: the mark covers most of the word, and
// the word is not much wider than the mark.
bool is_mark(const Word& word, const Mark& mark) {
  const PixelRect& a = word.box;
  const PixelRect& b = mark.rect;
  const double shared = double(overlap(a.x, a.w, b.x, b.w)) * overlap(a.y, a.h, b.y, b.h);
  // A 12 x 20 word over a 12 x 12 bullet shares 144 of its 240 pixels and passes.
  return shared >= 0.5 * double(a.w) * a.h && a.w <= 2 * b.w;
}

int baseline_of(const TextLine& line) {
  std::vector<int> baselines;
  for (const auto& word : line) baselines.push_back(word.baseline);
  std::nth_element(baselines.begin(), baselines.begin() + baselines.size() / 2, baselines.end());
  return baselines[baselines.size() / 2];
}

// Whether a line can join a row: the same baseline within a fifth of the type, type of about the
// same height, and no word of one lying over a word of the other.
bool joins(const TextLine& row, const TextLine& line) {
  const int row_height = type_height(row);
  const int line_height = type_height(line);
  const int larger = std::max(row_height, line_height);
  // Words without ascenders make a line look lower than it is, so only a clear difference counts.
  if (std::min(row_height, line_height) * 2 < larger) return false;
  if (std::abs(baseline_of(row) - baseline_of(line)) > std::max(2, larger / 5)) return false;
  for (const auto& a : row) {
    for (const auto& b : line) {
      if (overlap(a.box.x, a.box.w, b.box.x, b.box.w) > 1) return false;
    }
  }
  return true;
}

}  // namespace

void apply_marks(std::vector<TextLine>& lines, const std::vector<Mark>& marks) {
  for (auto& line : lines) {
    if (line.empty()) continue;
    for (const auto& mark : marks) {
      if (!is_mark(line.front(), mark)) continue;
      if (mark.kind == Mark::Kind::Bullet) {
        line.front().text = kBullet;
        line.front().symbols.clear();
      } else {
        line.erase(line.begin());
      }
      break;
    }
  }
  std::erase_if(lines, [](const TextLine& line) { return line.empty(); });
}

int type_height(const TextLine& line) {
  int above_baseline = 0;
  for (const auto& word : line)
    above_baseline = std::max(above_baseline, word.baseline - word.box.y);
  // Multiplying before dividing keeps the fraction: 15 pixels above the baseline give 60 / 3 = 20.
  return above_baseline * 4 / 3;
}

std::vector<TextLine> join_rows(std::vector<TextLine> lines) {
  std::erase_if(lines, [](const TextLine& line) { return line.empty(); });
  std::stable_sort(lines.begin(), lines.end(), [](const TextLine& a, const TextLine& b) {
    return baseline_of(a) < baseline_of(b);
  });
  std::vector<TextLine> rows;
  for (auto& line : lines) {
    // Rows close above are the only candidates; looking a few back is enough.
    auto row = rows.end();
    for (auto it = rows.rbegin(); it != rows.rend() && it - rows.rbegin() < 8; ++it) {
      if (joins(*it, line)) {
        row = std::prev(it.base());
        break;
      }
    }
    if (row == rows.end()) {
      rows.push_back(std::move(line));
      continue;
    }
    row->insert(row->end(), line.begin(), line.end());
    std::stable_sort(row->begin(), row->end(),
                     [](const Word& a, const Word& b) { return a.box.x < b.box.x; });
  }
  return rows;
}

void drop_icons(std::vector<TextLine>& rows) {
  for (auto& row : rows) {
    const int height = type_height(row);
    std::vector<bool> icon(row.size(), false);
    for (std::size_t i = 0; i < row.size(); ++i) {
      const Word& word = row[i];
      // A terminal or an editor holds no icons among its characters: a lone brace is code. A
      // list's bullet is no icon either.
      if (word.column >= 0 || word.text == kBullet) continue;
      const std::size_t length = utf8::length(word.text);
      const int before = i == 0 ? height * 2 : word.box.x - (row[i - 1].box.x + row[i - 1].box.w);
      const int after =
          i + 1 == row.size() ? height * 2 : row[i + 1].box.x - (word.box.x + word.box.w);
      const bool apart = before > height && after > height;
      // An icon before an item (a check mark, a status emblem): one or two doubtful characters
      // in a square as tall as the type, further from the item than a blank.
      const double aspect = double(word.box.w) / std::max(1, word.box.h);
      const bool leading = i == 0 && row.size() > 1 && length <= 2 && word.confidence < 0.75f &&
                           aspect > 0.6 && aspect < 1.6 && word.box.h >= height / 2 &&
                           after > 0.6 * height;
      icon[i] = (apart && word.confidence < 0.6f && length <= 3) || leading;
    }
    TextLine kept;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!icon[i]) kept.push_back(std::move(row[i]));
    }
    row = std::move(kept);
  }
  std::erase_if(rows, [](const TextLine& row) { return row.empty(); });
}

std::vector<Cell> split_at_gaps(const std::vector<TextLine>& rows) {
  std::vector<Cell> out;
  for (const auto& row : rows) {
    if (row.empty()) continue;
    const PixelRect extent = box_of(row);
    const int top = extent.y;
    const int bottom = extent.y + extent.h;
    if (row.front().column >= 0) {
      out.push_back({row, top, bottom});
      continue;
    }
    const int height = type_height(row);
    out.push_back({{}, top, bottom});
    for (std::size_t i = 0; i < row.size(); ++i) {
      // A bullet stays with its item however far the list indents it.
      if (i > 0 && !(i == 1 && row[0].text == kBullet)) {
        const PixelRect& before = row[i - 1].box;
        if (row[i].box.x - (before.x + before.w) > height) out.push_back({{}, top, bottom});
      }
      out.back().words.push_back(row[i]);
    }
  }
  return out;
}

std::string text_of(const TextLine& line) {
  std::string text;
  int column = 0;  // the next free column of a monospace row
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Word& word = line[i];
    if (word.column < 0) {
      if (i > 0) text += ' ';
      text += word.text;
      continue;
    }
    const bool placed = !word.symbols.empty() &&
                        std::all_of(word.symbols.begin(), word.symbols.end(), [](const Symbol& s) {
                          return s.column >= 0 && !s.choices.empty();
                        });
    if (!placed) {
      text.append(std::size_t(std::max(i == 0 ? 0 : 1, word.column - column)), ' ');
      text += word.text;
      column = std::max(column, word.column) + int(utf8::length(word.text));
      continue;
    }
    // The grid decides: words the engine cut apart in the middle of a token ("counts[:" and
    // "limit]") touch again.
    text.append(std::size_t(std::max(0, word.column - column)), ' ');
    column = std::max(column, word.column);
    for (std::size_t k = 0; k < word.symbols.size(); ++k) {
      const Symbol& symbol = word.symbols[k];
      if (k > 0) {
        // The engine's character boxes are rough, so blanks inside a word come from the ink: a
        // gap of about a whole cell between two characters is a blank (two narrow ones, + and
        // 1, leave a little less than a cell of ink between them).
        const PixelRect& before = word.symbols[k - 1].box;
        const double cell = word.pitch;
        const double gap = symbol.box.x - (before.x + before.w);
        const int blanks = cell > 0 ? int(std::floor((gap + 0.1 * cell) / cell)) : 0;
        text.append(std::size_t(std::max(0, blanks)), ' ');
        column += std::max(0, blanks);
      }
      text += symbol.choices.front().text;
      ++column;
    }
  }
  return text;
}

PixelRect box_of(const TextLine& line) {
  int left = line.front().box.x;
  int top = line.front().box.y;
  int right = left + line.front().box.w;
  int bottom = top + line.front().box.h;
  for (const auto& word : line) {
    left = std::min(left, word.box.x);
    top = std::min(top, word.box.y);
    right = std::max(right, word.box.x + word.box.w);
    bottom = std::max(bottom, word.box.y + word.box.h);
  }
  return {left, top, right - left, bottom - top};
}

PixelRect box_of(const Cell& cell) {
  const PixelRect words = box_of(cell.words);
  return {words.x, cell.top, words.w, cell.bottom - cell.top};
}

float confidence_of(const TextLine& line) {
  float sum = 0;
  for (const auto& word : line) sum += word.confidence;
  return sum / float(line.size());
}

}  // namespace vantu_ocr
