#include "tools/ocr/unread_ink.h"

#include <algorithm>
#include <cctype>

namespace vantu_ocr {
namespace {

constexpr int kInk = 128;

struct BoxaDeleter {
  void operator()(BOXA* boxes) const { boxaDestroy(&boxes); }
};

int overlap(int a_start, int a_size, int b_start, int b_size) {
  return std::max(0, std::min(a_start + a_size, b_start + b_size) - std::max(a_start, b_start));
}

// Whether the ink lies mostly within the box of a word read. The engine's boxes of single
// letters are sometimes a pixel wide, so each counts as at least half the type's height wide.
bool covered_by(const PixelRect& box, const std::vector<TextLine>& lines) {
  for (const auto& line : lines) {
    const int least = type_height(line) / 2;
    for (const auto& word : line) {
      const int width = std::max(word.box.w, least);
      const int left = word.box.x + word.box.w / 2 - width / 2;
      const double shared = double(overlap(box.x, box.w, left, width)) *
                            overlap(box.y, box.h, word.box.y, word.box.h);
      if (shared >= 0.5 * double(box.w) * box.h) return true;
    }
  }
  return false;
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.w, b.x + b.w);
  const int bottom = std::max(a.y + a.h, b.y + b.h);
  return {left, top, right - left, bottom - top};
}

// Whether a single word is as tall as several lines of the usual type.
bool lines_apart(int height, int usual) { return height > 2 * usual; }

}  // namespace

void drop_vertical_readings(std::vector<TextLine>& lines) {
  std::vector<int> heights;
  for (const auto& line : lines) {
    if (!line.empty()) heights.push_back(type_height(line));
  }
  if (heights.empty()) return;
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  const int usual = heights[heights.size() / 2];
  std::erase_if(lines, [usual](const TextLine& line) {
    if (line.size() == 1) return lines_apart(line.front().box.h, usual);
    // Words of one row stand side by side; words of a column read as a line stand stacked.
    for (std::size_t i = 1; i < line.size(); ++i) {
      const PixelRect& a = line[i - 1].box;
      const PixelRect& b = line[i].box;
      if (overlap(a.x, a.w, b.x, b.w) * 2 > std::min(a.w, b.w) &&
          overlap(a.y, a.h, b.y, b.h) == 0) {
        return true;
      }
    }
    return false;
  });
}

std::vector<UnreadArea> unread_areas(PIX* gray, const std::vector<TextLine>& lines,
                                     double letter_height) {
  std::vector<UnreadArea> columns;
  if (letter_height <= 0) return columns;
  PixPtr binary(pixThresholdToBinary(gray, kInk));
  if (!binary) return columns;
  const std::unique_ptr<BOXA, BoxaDeleter> boxes(pixConnCompBB(binary.get(), 8));
  if (!boxes) return columns;
  const double L = letter_height;
  std::vector<PixelRect> unread;
  for (l_int32 i = 0; i < boxaGetCount(boxes.get()); ++i) {
    l_int32 x, y, w, h;
    boxaGetBoxGeometry(boxes.get(), i, &x, &y, &w, &h);
    // Letters, digits and short words' pieces, not specks or rules.
    if (h < 0.5 * L || h > 2 * L || w > 3 * L) continue;
    const PixelRect box{x, y, w, h};
    if (!covered_by(box, lines)) unread.push_back(box);
  }
  // Pieces one above the other, or close side by side, make one column.
  struct Column {
    PixelRect rect;
    std::vector<PixelRect> pieces;
  };
  std::vector<Column> found;
  const auto near = [L](const PixelRect& a, const PixelRect& b) {
    return overlap(a.x - int(L), a.w + 2 * int(L), b.x, b.w) > 0 &&
           overlap(a.y - int(3 * L), a.h + int(6 * L), b.y, b.h) > 0;
  };
  for (const auto& box : unread) {
    Column joined{box, {box}};
    // The piece may join several columns into one.
    for (auto it = found.begin(); it != found.end();) {
      if (!near(it->rect, joined.rect)) {
        ++it;
        continue;
      }
      joined.rect = unite(joined.rect, it->rect);
      joined.pieces.insert(joined.pieces.end(), it->pieces.begin(), it->pieces.end());
      found.erase(it);
      it = found.begin();
    }
    found.push_back(std::move(joined));
  }
  for (const auto& column : found) {
    const auto [lowest, highest] =
        std::minmax_element(column.pieces.begin(), column.pieces.end(),
                            [](const PixelRect& a, const PixelRect& b) { return a.y < b.y; });
    columns.push_back({column.rect, highest->y - lowest->y >= L});
  }
  // A margin of half a letter, so the engine sees the ground around the ink.
  const int margin = int(L / 2);
  const int width = pixGetWidth(gray);
  const int height = pixGetHeight(gray);
  for (auto& column : columns) {
    const PixelRect& r = column.rect;
    const int left = std::max(0, r.x - margin);
    const int top = std::max(0, r.y - margin);
    const int right = std::min(width, r.x + r.w + margin);
    const int bottom = std::min(height, r.y + r.h + margin);
    column.rect = {left, top, right - left, bottom - top};
  }
  return columns;
}

void add_second_reading(std::vector<TextLine>& lines, std::vector<TextLine> more,
                        const UnreadArea& area) {
  const std::vector<TextLine> first = lines;
  const auto number = [](const std::string& text) {
    return !text.empty() && std::any_of(text.begin(), text.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c));
    }) && text.find_first_not_of("0123456789.,%+-") == std::string::npos;
  };
  for (auto& line : more) {
    std::erase_if(line, [&](const Word& word) {
      return covered_by(word.box, first) || (!area.rows && !number(word.text));
    });
    if (!line.empty()) lines.push_back(std::move(line));
  }
}

}  // namespace vantu_ocr
