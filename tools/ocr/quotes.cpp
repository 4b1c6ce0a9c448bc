#include "tools/ocr/quotes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantu_ocr {
namespace {

constexpr int kInk = 128;
// Grey levels below this are the ink of a mark when its pixels are gathered.
constexpr int kMarkInk = 192;
// How far a comma's stroke leans to the left per pixel down. Straight quotes of every common
// screen font stand within a few hundredths of upright; curly ones that show their curl at all
// lean from about 0.15 to 0.45.
constexpr double kCommaSlant = 0.12;

bool is_quote(const std::string& text) {
  return text == "'" || text == "\u2018" || text == "\u2019";
}

bool is_curly(const std::string& text) { return text == "\u2018" || text == "\u2019"; }

int grey(PIX* gray, int x, int y) {
  l_uint32 value = 255;
  pixGetPixel(gray, x, y, &value);
  return int(value);
}

// The pixels of one connected mark of ink and the rectangle they span.
struct Mark {
  std::vector<std::pair<int, int>> pixels;
  int left = 0, top = 0, right = 0, bottom = 0;  // inclusive
};

// The marks of ink wholly inside the area: those that run past its edge belong to something
// larger.
std::vector<Mark> marks_in(PIX* gray, int left, int top, int right, int bottom) {
  std::vector<Mark> marks;
  const int width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0) return marks;
  std::vector<char> seen(std::size_t(width) * height, 0);
  const auto inked = [&](int x, int y) { return grey(gray, x, y) < kMarkInk; };
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (seen[std::size_t(y - top) * width + (x - left)] || !inked(x, y)) continue;
      Mark mark{{}, x, y, x, y};
      bool cut = false;
      std::vector<std::pair<int, int>> todo{{x, y}};
      seen[std::size_t(y - top) * width + (x - left)] = 1;
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        mark.pixels.push_back({px, py});
        mark.left = std::min(mark.left, px);
        mark.right = std::max(mark.right, px);
        mark.top = std::min(mark.top, py);
        mark.bottom = std::max(mark.bottom, py);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < left || nx >= right || ny < top || ny >= bottom) {
              cut = cut || inked(nx, ny);
              continue;
            }
            char& visited = seen[std::size_t(ny - top) * width + (nx - left)];
            if (visited || !inked(nx, ny)) continue;
            visited = 1;
            todo.push_back({nx, ny});
          }
        }
      }
      if (!cut) marks.push_back(std::move(mark));
    }
  }
  return marks;
}

// The quote reading of the symbol the engine is most confident in, of those for which allowed
// holds; empty when it offers none. The chosen reading is judged by its confidence among the
// alternatives, on their scale.
template <typename Allowed>
std::string most_confident_quote(const Symbol& symbol, Allowed allowed) {
  std::string best;
  float best_confidence = -1;
  for (std::size_t i = 0; i < symbol.choices.size(); ++i) {
    const Choice& choice = symbol.choices[i];
    if (!is_quote(choice.text) || !allowed(choice.text)) continue;
    const float confidence =
        i == 0 && symbol.listed_confidence > 0 ? symbol.listed_confidence : choice.confidence;
    if (confidence > best_confidence) {
      best = choice.text;
      best_confidence = confidence;
    }
  }
  return best;
}

// Makes text the symbol's first reading; true when that changed it.
bool choose(Symbol& symbol, const std::string& text) {
  if (text.empty() || text == symbol.choices.front().text) return false;
  const auto found = std::find_if(symbol.choices.begin(), symbol.choices.end(),
                                  [&](const Choice& choice) { return choice.text == text; });
  if (found != symbol.choices.end()) {
    std::rotate(symbol.choices.begin(), found, found + 1);
    symbol.listed_confidence = symbol.choices.front().confidence;
  } else {
    symbol.choices.insert(symbol.choices.begin(), Choice{text, symbol.choices.front().confidence});
    symbol.listed_confidence = 0;
  }
  return true;
}

// The curly quote a comma-shaped mark near the box stands for, "" when there is none.
std::string comma_form(PIX* gray, const PixelRect& box, int baseline, int word_top) {
  const int ascent = baseline - word_top;
  if (ascent <= 0) return {};
  // The mark may lie beside the box the engine gave, which is only roughly where the character is.
  const int reach = int(std::lround(0.7 * ascent));
  const int left = std::max(0, box.x - reach);
  const int right = std::min<int>(pixGetWidth(gray), box.x + box.w + reach);
  const int top = std::max(0, word_top - ascent / 3);
  const int bottom = std::min<int>(pixGetHeight(gray), baseline);
  const double middle = box.x + box.w / 2.0;
  const Mark* quote = nullptr;
  const std::vector<Mark> marks = marks_in(gray, left, top, right, bottom);
  for (const auto& mark : marks) {
    const int height = mark.bottom - mark.top + 1, width = mark.right - mark.left + 1;
    // A quote floats above the letters, which stand on the baseline, and is taller than wide,
    // unlike the dot of an i or most accents.
    if (mark.bottom > baseline - 0.3 * ascent || height < 3 || height < 0.2 * ascent ||
        height < 1.25 * width) {
      continue;
    }
    const auto distance = [&](const Mark& m) {
      return std::abs((m.left + m.right) / 2.0 - middle);
    };
    if (!quote || distance(mark) < distance(*quote)) quote = &mark;
  }
  if (!quote) return {};
  // The lean of the mark's grey mass (its antialiased edge included) and the weights of its top
  // and bottom thirds.
  double mass = 0, sum_x = 0, sum_y = 0;
  for (int y = quote->top; y <= quote->bottom; ++y) {
    for (int x = quote->left - 1; x <= quote->right + 1; ++x) {
      const double ink = 255 - grey(gray, x, y);
      mass += ink;
      sum_x += ink * x;
      sum_y += ink * y;
    }
  }
  if (mass <= 0) return {};
  const double mean_x = sum_x / mass, mean_y = sum_y / mass;
  const int third = std::max(1, (quote->bottom - quote->top + 1) / 3);
  double spread_y = 0, spread_xy = 0, upper = 0, lower = 0;
  for (int y = quote->top; y <= quote->bottom; ++y) {
    for (int x = quote->left - 1; x <= quote->right + 1; ++x) {
      const double ink = 255 - grey(gray, x, y);
      spread_y += ink * (y - mean_y) * (y - mean_y);
      spread_xy += ink * (x - mean_x) * (y - mean_y);
      if (y < quote->top + third) upper += ink;
      if (y > quote->bottom - third) lower += ink;
    }
  }
  if (spread_y <= 0 || spread_xy / spread_y > -kCommaSlant) return {};
  return upper >= lower ? "\u2019" : "\u2018";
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
      const double ink = std::max(0, kInk - grey(gray, x, y)) / double(kInk);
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
      bool changed = false;
      for (auto& symbol : word.symbols) {
        if (symbol.choices.empty() || !is_quote(symbol.choices.front().text)) continue;
        std::string form;
        if (word.column >= 0) {
          // The stroke of a monospace font fills its cell and shows its shape plainly.
          form = quote_shape(gray, symbol.box);
        } else if (const std::string comma =
                       comma_form(gray, symbol.box, word.baseline, word.box.y);
                   !comma.empty()) {
          // Which of the two curly quotes the engine sees; the weight of the ink when it offers
          // neither.
          form = most_confident_quote(symbol, is_curly);
          if (form.empty()) form = comma;
        } else {
          // At the sizes of proportional screen text a curly quote is often a few pixels without
          // a visible curl; the engine's own readings of the character decide.
          form = most_confident_quote(symbol, [](const std::string&) { return true; });
        }
        changed = choose(symbol, form) || changed;
      }
      if (!changed) continue;
      std::string text;
      for (const auto& symbol : word.symbols) text += symbol.choices.front().text;
      word.text = text;
    }
  }
}

}  // namespace vantu_ocr
