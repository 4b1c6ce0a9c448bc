#include "tools/ocr/monospace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace vantu_ocr {
namespace {

// Centres of adjacent characters of monospace text lie a whole number of cells apart, give or
// take this fraction of a cell (antialiasing, glyphs that sit off the cell's middle).
constexpr double kTolerance = 0.15;
// The share of distances that must fit the grid for text to count as monospace; proportional
// text fits by chance for about half of them.
constexpr double kFitting = 0.85;
// Fewer distances than this cannot tell monospace text from proportional text.
constexpr int kMinDistances = 5;

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  return values[middle];
}

bool fits(double distance, double pitch) {
  const double cells = distance / pitch;
  return cells >= 0.5 && std::abs(cells - std::round(cells)) <= kTolerance;
}

struct Span {
  double left = 0;
  double right = 0;
  double middle() const { return (left + right) / 2; }
};

// The pitch of a row of characters (their horizontal extents, left to right), or 0 when they do
// not lie on one grid. Distances of up to max_distance count, so the blanks between words are
// checked too.
double grid_pitch(std::vector<Span> spans, double max_distance, int& distances) {
  std::vector<double> steps;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    const double step = spans[i].middle() - spans[i - 1].middle();
    if (step > 0 && step <= max_distance) steps.push_back(step);
  }
  if (steps.size() < std::size_t(kMinDistances)) {
    distances = int(steps.size());
    return 0;
  }
  // Neighbouring letters are one cell apart far more often than two.
  const double rough = median(steps);
  if (rough <= 0) return 0;
  // Pieces of one glyph (the stems of an n whose thin arch fell below the threshold, the dot of
  // an i) lie within one cell: they are one character.
  std::vector<double> centres;
  Span glyph = spans.front();
  for (std::size_t i = 1; i <= spans.size(); ++i) {
    if (i < spans.size() && std::max(glyph.right, spans[i].right) - glyph.left <= 1.1 * rough &&
        spans[i].middle() - glyph.middle() < 0.6 * rough) {
      glyph.right = std::max(glyph.right, spans[i].right);
      continue;
    }
    centres.push_back(glyph.middle());
    if (i < spans.size()) glyph = spans[i];
  }
  steps.clear();
  for (std::size_t i = 1; i < centres.size(); ++i) {
    const double step = centres[i] - centres[i - 1];
    if (step > 0 && step <= max_distance) steps.push_back(step);
  }
  distances = int(steps.size());
  if (steps.size() < std::size_t(kMinDistances)) return 0;
  const auto fitting =
      std::count_if(steps.begin(), steps.end(), [rough](double step) { return fits(step, rough); });
  if (fitting < kFitting * double(steps.size())) return 0;
  // Whole pixels make the median up to half a pixel off, which over a long row adds up to
  // cells: the pitch is the slope of the centres over their cell numbers, each step rounded on
  // its own so that no error carries on.
  double cell = 0;
  double sum_k = 0, sum_x = 0, sum_kk = 0, sum_kx = 0;
  for (std::size_t i = 0; i < centres.size(); ++i) {
    if (i > 0) cell += std::max(1.0, std::round((centres[i] - centres[i - 1]) / rough));
    sum_k += cell;
    sum_x += centres[i];
    sum_kk += cell * cell;
    sum_kx += cell * centres[i];
  }
  const double n = double(centres.size());
  const double spread = n * sum_kk - sum_k * sum_k;
  if (spread <= 0) return rough;
  const double pitch = (n * sum_kx - sum_k * sum_x) / spread;
  return std::abs(pitch - rough) <= kTolerance * rough ? pitch : rough;
}

double centre(const PixelRect& box) { return box.x + box.w / 2.0; }

struct Grid {
  double pitch = 0;
  double left = 0;  // the left edge of column 0
};

int column_at(double x, const Grid& grid) { return int(std::lround((x - grid.left) / grid.pitch)); }

bool look_alike(const std::string& text) {
  return text == "\u00AE" || (text.size() == 1 && std::string_view("1lI|i0OoQ@").find(text[0]) !=
                                                      std::string_view::npos);
}

bool quote_mark(const std::string& text) {
  return text == "'" || text == "`" || text == "\u2018" || text == "\u2019";
}

// Whether two readings in one cell are one character read twice: two look-alikes, one letter in
// both cases (xX, lL), or two single quotes.
bool read_twice(const Symbol& a, const Symbol& b) {
  const std::string& x = a.choices.front().text;
  const std::string& y = b.choices.front().text;
  const bool case_pair = x.size() == 1 && y.size() == 1 && x != y &&
                         std::tolower(static_cast<unsigned char>(x[0])) ==
                             std::tolower(static_cast<unsigned char>(y[0]));
  return (look_alike(x) && look_alike(y)) || case_pair || (quote_mark(x) && quote_mark(y));
}

// Gives the word and its characters their columns. Two look-alikes in one cell are one character
// read twice (the recogniser's "1llvm" for llvm, "r-xX" for r-x): the one read with more
// confidence stays. The engine's character boxes are rough, so only these are merged.
void place_word(Word& word, const Grid& grid) {
  word.pitch = grid.pitch;
  if (word.symbols.empty()) {
    word.column = column_at(word.box.x, grid);
    return;
  }
  std::vector<Symbol> kept;
  for (auto& symbol : word.symbols) {
    // A first box that spans cells (the engine's box of the first = of ==) starts in the cell
    // of the word's ink.
    const bool first_and_wide = kept.empty() && symbol.box.w > 1.5 * grid.pitch;
    symbol.column = column_at(
        first_and_wide ? double(symbol.box.x) : centre(symbol.box) - grid.pitch / 2, grid);
    if (!kept.empty() && kept.back().column == symbol.column && !symbol.choices.empty() &&
        !kept.back().choices.empty() && read_twice(symbol, kept.back())) {
      if (symbol.choices.front().confidence > kept.back().choices.front().confidence) {
        kept.back() = std::move(symbol);
      }
      continue;
    }
    kept.push_back(std::move(symbol));
  }
  word.symbols = std::move(kept);
  word.column = word.symbols.front().column;
  std::string text;
  for (const auto& symbol : word.symbols) {
    if (symbol.choices.empty()) return;
    text += symbol.choices.front().text;
  }
  word.text = text;
}

}  // namespace

bool looks_monospace(PIX* gray, double letter_height) {
  if (letter_height <= 0) return false;
  PixPtr binary(pixThresholdToBinary(gray, 128));
  if (!binary) return false;
  BOXA* boxes = pixConnCompBB(binary.get(), 8);
  if (!boxes) return false;
  const double L = letter_height;
  std::vector<PixelRect> letters;
  for (l_int32 i = 0; i < boxaGetCount(boxes); ++i) {
    l_int32 x, y, w, h;
    boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
    if (h >= 0.3 * L && h <= 2 * L && w <= 1.5 * L) letters.push_back({x, y, w, h});
  }
  boxaDestroy(&boxes);
  // Rows: letters whose middles lie within the first letter's height, left to right.
  std::sort(letters.begin(), letters.end(),
            [](const PixelRect& a, const PixelRect& b) { return a.y + a.h < b.y + b.h; });
  int fitting_rows = 0;
  int rows = 0;
  std::vector<bool> used(letters.size(), false);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (used[i]) continue;
    const double bottom = letters[i].y + letters[i].h;
    std::vector<PixelRect> row;
    for (std::size_t j = i; j < letters.size() && letters[j].y + letters[j].h <= bottom + L / 2;
         ++j) {
      if (used[j] || std::abs(letters[j].y + letters[j].h - bottom) > L / 4) continue;
      used[j] = true;
      row.push_back(letters[j]);
    }
    std::sort(row.begin(), row.end(),
              [](const PixelRect& a, const PixelRect& b) { return a.x < b.x; });
    std::vector<Span> spans;
    for (const auto& box : row) spans.push_back({double(box.x), double(box.x + box.w)});
    int distances = 0;
    const double pitch = grid_pitch(std::move(spans), 1.5 * L, distances);
    if (distances < kMinDistances) continue;
    ++rows;
    if (pitch > 0) ++fitting_rows;
  }
  // Some rows of a terminal hold glyphs that touch or break apart; most rows fitting will do.
  return rows > 0 && fitting_rows >= 0.7 * rows;
}

double row_pitch(const TextLine& row) {
  std::vector<Span> spans;
  for (const auto& word : row) {
    for (const auto& symbol : word.symbols) {
      spans.push_back({double(symbol.box.x), double(symbol.box.x + symbol.box.w)});
    }
  }
  int distances = 0;
  const double height = type_height(row);
  return grid_pitch(std::move(spans), 3 * height, distances);
}

void place_on_grid(std::vector<TextLine>& rows, bool all_monospace) {
  std::vector<double> pitches(rows.size());
  std::vector<double> known;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    pitches[i] = row_pitch(rows[i]);
    if (pitches[i] > 0) known.push_back(pitches[i]);
  }
  if (all_monospace && !known.empty()) {
    const double image_pitch = median(known);
    for (auto& pitch : pitches) {
      if (pitch == 0) pitch = image_pitch;
    }
  }
  // Blocks: rows in order whose cell widths agree, each close below the one before.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (pitches[i] > 0 && !rows[i].empty()) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return rows[a].front().baseline < rows[b].front().baseline;
  });
  const auto cell_left = [](const Word& word, double pitch) {
    // The left edge of the cell of the word's first character.
    return word.symbols.empty() ? double(word.box.x) : centre(word.symbols.front().box) - pitch / 2;
  };
  std::size_t start = 0;
  while (start < order.size()) {
    std::size_t end = start + 1;
    while (end < order.size()) {
      const TextLine& above = rows[order[end - 1]];
      const TextLine& below = rows[order[end]];
      const double pitch = pitches[order[start]];
      const bool same_pitch = std::abs(pitches[order[end]] - pitch) <= 0.06 * pitch;
      const bool close = below.front().baseline - above.front().baseline <=
                         3 * std::max(type_height(above), type_height(below));
      if (!same_pitch || !close) break;
      ++end;
    }
    std::vector<double> block_pitches;
    for (std::size_t k = start; k < end; ++k) block_pitches.push_back(pitches[order[k]]);
    Grid grid{median(block_pitches), 1e18};
    for (std::size_t k = start; k < end; ++k) {
      grid.left = std::min(grid.left, cell_left(rows[order[k]].front(), grid.pitch));
    }
    for (std::size_t k = start; k < end; ++k) {
      for (auto& word : rows[order[k]]) place_word(word, grid);
    }
    start = end;
  }
}

}  // namespace vantu_ocr
