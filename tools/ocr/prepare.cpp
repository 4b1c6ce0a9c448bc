#include "tools/ocr/prepare.h"

#include "tools/ocr/codes.h"
#include "tools/ocr/furniture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vantu_ocr {
namespace {

// Median height, in pixels, that the letters of a line should reach after scaling. The engine's
// layout pass distrusts text whose x-height is under 10 pixels (its textord_min_xheight), and most
// letters of a line are x-height letters; 16 keeps a margin above that. More gains no accuracy: the
// line recogniser rescales every line to its own input height anyway, while the layout pass's cost
// grows with the square of the scale.
constexpr double kTargetLetterHeight = 16;
// Upscaling beyond this gains nothing and costs time.
constexpr double kMaxScale = 4;
// Upscaled images stay below this many pixels; beyond it the engine's layout pass gets slow.
constexpr double kMaxPixels = 40e6;
// Components shorter than this are specks, dots and rules, not letters.
constexpr int kMinLetterHeight = 4;

using Histogram = std::array<double, 256>;

Histogram histogram_of(PIX* gray) {
  Histogram counts{};
  const l_int32 width = pixGetWidth(gray);
  const l_int32 height = pixGetHeight(gray);
  const l_int32 wpl = pixGetWpl(gray);
  const l_uint32* data = pixGetData(gray);
  for (l_int32 y = 0; y < height; ++y) {
    const l_uint32* row = data + y * wpl;
    for (l_int32 x = 0; x < width; ++x) counts[GET_DATA_BYTE(row, x)] += 1;
  }
  return counts;
}

// Otsu's threshold: the grey level that best splits the image into two classes; levels below it
// form the dark class.
int otsu_threshold(const Histogram& counts) {
  double total = 0;
  double sum = 0;
  for (int level = 0; level < 256; ++level) {
    total += counts[level];
    sum += level * counts[level];
  }
  double dark_count = 0;
  double dark_sum = 0;
  double best_spread = -1;
  int best = 128;
  for (int level = 0; level < 255; ++level) {
    dark_count += counts[level];
    dark_sum += level * counts[level];
    const double light_count = total - dark_count;
    if (dark_count == 0 || light_count == 0) continue;
    const double difference = dark_sum / dark_count - (sum - dark_sum) / light_count;
    const double spread = dark_count * light_count * difference * difference;
    if (spread > best_spread) {
      best_spread = spread;
      best = level + 1;
    }
  }
  return best;
}

// Median height of the letter-like components of dark-on-light text, 0 when there are none.
double median_letter_height(PIX* gray) {
  PixPtr binary(pixThresholdToBinary(gray, 128));
  if (!binary) return 0;
  BOXA* boxes = pixConnCompBB(binary.get(), 8);
  if (!boxes) return 0;
  std::vector<int> heights;
  const l_int32 image_height = pixGetHeight(gray);
  for (l_int32 i = 0; i < boxaGetCount(boxes); ++i) {
    l_int32 x, y, w, h;
    boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
    if (h >= kMinLetterHeight && h < image_height * 0.9 && w < h * 4) heights.push_back(h);
  }
  boxaDestroy(&boxes);
  if (heights.empty()) return 0;
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  return heights[heights.size() / 2];
}

// The grey level below which the given fraction of the pixels in [from, to) lie; from when there
// are none.
int quantile_level(const Histogram& counts, int from, int to, double fraction) {
  double total = 0;
  for (int level = from; level < to; ++level) total += counts[level];
  double seen = 0;
  for (int level = from; level < to; ++level) {
    seen += counts[level];
    if (total > 0 && seen >= fraction * total) return level;
  }
  return from;
}

PixPtr to_gray(PIX* original) {
  PixPtr flat;
  PIX* source = original;
  if (pixGetSpp(original) == 4) {
    // Transparent areas would otherwise read as black.
    flat.reset(pixAlphaBlendUniform(original, 0xffffff00));
    if (flat) source = flat.get();
  }
  return PixPtr(pixConvertTo8(source, 0));
}

}  // namespace

PreparedImage prepare(PIX* original) {
  PreparedImage prepared;
  PixPtr gray = to_gray(original);
  if (!gray) return prepared;

  const Histogram counts = histogram_of(gray.get());
  const int threshold = otsu_threshold(counts);
  double dark = 0;
  double all = 0;
  for (int level = 0; level < 256; ++level) {
    all += counts[level];
    if (level < threshold) dark += counts[level];
  }
  // The ground is whatever covers most of the image; the ink is the far end of the rest. Mapping
  // the ground to white and the ink to black gives light-on-dark and coloured text the clean
  // dark-on-white look the engine expects, keeps mid-tone areas such as buttons apart from the
  // text, and lets the margin added below blend with the ground.
  const bool dark_ground = dark > all / 2;
  const int ground = dark_ground ? quantile_level(counts, 0, threshold, 0.5)
                                 : quantile_level(counts, threshold, 256, 0.5);
  const int ink = dark_ground ? quantile_level(counts, threshold, 256, 0.99)
                              : quantile_level(counts, 0, threshold, 0.01);
  const int low = std::min(ground, ink);
  const int high = std::max(ground, ink);
  if (low < high) {
    gray.reset(pixGammaTRC(nullptr, gray.get(), 1.0f, low, high));
    if (!gray) return prepared;
  }
  // Codes keep a light quiet zone even on dark slides, so they are looked for before the image
  // is turned dark on light, and after it only when none was found.
  prepared.codes = read_codes(gray.get());
  clear_codes(gray.get(), prepared.codes);
  if (dark_ground) pixInvert(gray.get(), gray.get());
  if (dark_ground && prepared.codes.empty()) {
    prepared.codes = read_codes(gray.get());
    clear_codes(gray.get(), prepared.codes);
  }

  const double letter_height = median_letter_height(gray.get());
  double scale = letter_height > 0 ? kTargetLetterHeight / letter_height : 1;
  const double pixels = double(pixGetWidth(gray.get())) * pixGetHeight(gray.get());
  scale = std::min({scale, kMaxScale, std::sqrt(kMaxPixels / pixels)});
  if (scale > 1.05) {
    PixPtr scaled(pixScaleGrayLI(gray.get(), float(scale), float(scale)));
    if (!scaled) return prepared;
    gray = std::move(scaled);
  } else {
    scale = 1;
  }
  prepared.content_width = pixGetWidth(gray.get());
  prepared.content_height = pixGetHeight(gray.get());
  prepared.letter_height = letter_height * scale;
  prepared.marks = tidy_furniture(gray.get(), prepared.letter_height, int(std::ceil(scale)));

  prepared.border = int(std::lround(kTargetLetterHeight));
  prepared.pix.reset(pixAddBorder(gray.get(), prepared.border, 255));
  for (auto& mark : prepared.marks) {
    mark.rect.x += prepared.border;
    mark.rect.y += prepared.border;
  }
  return prepared;
}

}  // namespace vantu_ocr
