#include "tools/ocr/underscores.h"

#include <algorithm>

#include "tools/ocr/utf8.h"

namespace vantu_ocr {
namespace {

constexpr int kInk = 200;

bool dark(PIX* gray, int x, int y) {
  if (x < 0 || y < 0 || x >= pixGetWidth(gray) || y >= pixGetHeight(gray)) return false;
  l_uint32 value = 255;
  pixGetPixel(gray, x, y, &value);
  return int(value) < kInk;
}

// The share of the columns [from, to) that are dark in the row y.
double covered(PIX* gray, int from, int to, int y) {
  if (to <= from) return 0;
  int count = 0;
  for (int x = from; x < to; ++x) count += dark(gray, x, y);
  return double(count) / (to - from);
}

// The number of underscores in the gap between the two words, 0 when there is none.
int underscores_between(PIX* gray, const Word& before, const Word& after, int height) {
  const int from = before.box.x + before.box.w;
  const int to = after.box.x;
  const int gap = to - from;
  if (gap < 2 || gap > 2 * height) return 0;
  // The engine read the underscore but cut the word there: the ink in the gap is that one.
  if (before.text.back() == '_' || after.text.front() == '_') return gap < height / 2 ? -1 : 0;
  // A letter in the gap is not a blank the engine lost.
  const int x_height_top = before.baseline - height / 3;
  for (int y = x_height_top; y < before.baseline - 1; ++y) {
    if (covered(gray, from + 1, to - 1, y) > 0) return 0;
  }
  const int under = std::max(2, height / 8);
  for (int y = before.baseline; y <= before.baseline + height / 3; ++y) {
    if (covered(gray, from, to, y) < 0.8) continue;
    // An underline runs on below the words as well.
    if (covered(gray, from - under - 2, from - 2, y) > 0.5 &&
        covered(gray, to + 2, to + under + 2, y) > 0.5) {
      return 0;
    }
    if (before.column >= 0 && after.column >= 0) {
      const int end = before.symbols.empty() ? before.column + int(utf8::length(before.text))
                                             : before.symbols.back().column + 1;
      return std::max(1, after.column - end);
    }
    return 1;
  }
  return 0;
}

// Joins the words with count underscores between them (none when count is -1).
void join(Word& before, const Word& after, int count) {
  const int right = std::max(before.box.x + before.box.w, after.box.x + after.box.w);
  const int top = std::min(before.box.y, after.box.y);
  const int bottom = std::max(before.box.y + before.box.h, after.box.y + after.box.h);
  const int gap_left = before.box.x + before.box.w;
  const int width = (after.box.x - gap_left) / std::max(1, count);
  const int column = before.symbols.empty() ? -1 : before.symbols.back().column;
  for (int i = 0; i < count; ++i) {
    before.text += '_';
    if (!before.symbols.empty()) {
      before.symbols.push_back({{gap_left + i * width, before.baseline, width, 1},
                                {Choice{"_", before.confidence}},
                                column < 0 ? -1 : column + 1 + i});
    }
  }
  before.text += after.text;
  before.symbols.insert(before.symbols.end(), after.symbols.begin(), after.symbols.end());
  before.box = {before.box.x, top, right - before.box.x, bottom - top};
  before.confidence = std::min(before.confidence, after.confidence);
}

}  // namespace

void restore_underscores(std::vector<TextLine>& rows, PIX* gray) {
  for (auto& row : rows) {
    const int height = type_height(row);
    for (std::size_t i = 0; i + 1 < row.size();) {
      const int count = underscores_between(gray, row[i], row[i + 1], height);
      if (count == 0) {
        ++i;
        continue;
      }
      join(row[i], row[i + 1], count);
      row.erase(row.begin() + std::ptrdiff_t(i) + 1);
    }
  }
}

}  // namespace vantu_ocr
