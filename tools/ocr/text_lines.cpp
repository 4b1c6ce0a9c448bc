/*
 * Works in whole pixels of the prepared image and needs no engine. The recogniser applies the
 * marks first, so a checkbox's word is gone before the gaps are measured, then cuts the lines and
 * reduces every piece to a text, a box and a confidence. Lines without words are removed or
 * skipped on the way, because box_of and confidence_of need at least one word.
 */
#include "tools/ocr/text_lines.h"

#include <algorithm>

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

}  // namespace

void apply_marks(std::vector<TextLine>& lines, const std::vector<Mark>& marks) {
  for (auto& line : lines) {
    if (line.empty()) continue;
    for (const auto& mark : marks) {
      if (!is_mark(line.front(), mark)) continue;
      if (mark.kind == Mark::Kind::Bullet) {
        line.front().text = kBullet;
      } else {
        line.erase(line.begin());
      }
      // The first word may just have been erased, so front() must not be read again.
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

std::vector<TextLine> split_at_gaps(const std::vector<TextLine>& lines) {
  std::vector<TextLine> out;
  for (const auto& line : lines) {
    if (line.empty()) continue;
    const int height = type_height(line);
    out.emplace_back();
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i > 0) {
        const PixelRect& before = line[i - 1].box;
        if (line[i].box.x - (before.x + before.w) > height) out.emplace_back();
      }
      out.back().push_back(line[i]);
    }
  }
  return out;
}

std::string text_of(const TextLine& line) {
  std::string text;
  for (const auto& word : line) {
    if (!text.empty()) text += ' ';
    text += word.text;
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

float confidence_of(const TextLine& line) {
  float sum = 0;
  for (const auto& word : line) sum += word.confidence;
  return sum / float(line.size());
}

}  // namespace vantu_ocr
