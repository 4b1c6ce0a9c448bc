#include "tools/ocr/quotes.h"

#include <algorithm>
#include <cmath>

namespace vantu_ocr {
namespace {

constexpr int kInk = 128;

bool is_quote(const std::string& text) {
  return text == "'" || text == "\u2018" || text == "\u2019";
}

}  // namespace

std::string quote_shape(PIX* gray, const PixelRect& box) {
  const int left = std::max(0, box.x);
  const int top = std::max(0, box.y);
  const int right = std::min<int>(pixGetWidth(gray), box.x + box.w);
  const int bottom = std::min<int>(pixGetHeight(gray), box.y + box.h);
  // The ink's rows, and where along each row it lies.
  int first = -1, last = -1;
  std::vector<double> row_mass(std::max(0, bottom - top)), row_x(row_mass.size());
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      l_uint32 value = 255;
      pixGetPixel(gray, x, y, &value);
      const double ink = std::max(0, kInk - int(value)) / double(kInk);
      if (ink <= 0) continue;
      row_mass[y - top] += ink;
      row_x[y - top] += ink * x;
      if (first < 0) first = y;
      last = y;
    }
  }
  if (first < 0 || last - first < 3) return {};
  // The upper and lower halves of the mark: their weights and their middles.
  const int middle = (first + last + 1) / 2;
  double upper = 0, upper_x = 0, lower = 0, lower_x = 0;
  for (int y = first; y <= last; ++y) {
    (y < middle ? upper : lower) += row_mass[y - top];
    (y < middle ? upper_x : lower_x) += row_x[y - top];
  }
  if (upper <= 0 || lower <= 0) return {};
  const double slant = (upper_x / upper - lower_x / lower) / double(last - first + 1);
  // An upright stroke: its halves stand one above the other and weigh about the same.
  if (std::abs(slant) < 0.12 && upper < 1.5 * lower && lower < 1.5 * upper) return "'";
  return upper >= lower ? "\u2019" : "\u2018";
}

void choose_quotes(std::vector<TextLine>& rows, PIX* gray) {
  for (auto& row : rows) {
    for (auto& word : row) {
      // At the sizes of proportional screen text a curly quote is a few pixels without a clear
      // curl; only the stroke of a monospace font is judged.
      if (word.column < 0) continue;
      bool changed = false;
      for (auto& symbol : word.symbols) {
        if (symbol.choices.empty() || !is_quote(symbol.choices.front().text)) continue;
        const std::string shape = quote_shape(gray, symbol.box);
        if (shape.empty() || shape == symbol.choices.front().text) continue;
        symbol.choices.insert(symbol.choices.begin(),
                              Choice{shape, symbol.choices.front().confidence});
        changed = true;
      }
      if (!changed) continue;
      std::string text;
      for (const auto& symbol : word.symbols) text += symbol.choices.front().text;
      word.text = text;
    }
  }
}

}  // namespace vantu_ocr
