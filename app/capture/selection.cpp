/*
 * Scales a page rectangle to screenshot pixels, rounds each of its four numbers separately and
 * clamps the result to the screenshot.
 */
#include "app/capture/selection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantu::app {

std::uint32_t to_pixel_count(double value) {
  const double rounded = std::round(value);
  // NaN and out-of-range values must be caught before the cast, whose result would be undefined
  // for them.
  if (std::isnan(rounded) || rounded < 0) return 0;
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  if (rounded > kMax) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(rounded);
}

CropRect crop_rect(double x, double y, double w, double h, double view_width,
                   std::uint32_t screen_width, std::uint32_t screen_height) {
  // A page width of 0 makes the factor infinite; to_pixel_count then clamps the products.
  const double s = static_cast<double>(screen_width) / view_width;
  const std::uint32_t left = to_pixel_count(x * s);
  const std::uint32_t top = to_pixel_count(y * s);
  const std::uint32_t width = to_pixel_count(w * s);
  const std::uint32_t height = to_pixel_count(h * s);
  const auto room = [](std::uint32_t size, std::uint32_t start) {
    // The subtraction is unsigned: size 1000 with start 1010 would wrap to a huge number instead
    // of 0.
    return start > size ? 0u : size - start;
  };
  return CropRect{std::min(left, screen_width), std::min(top, screen_height),
                  std::min(room(screen_width, left), width),
                  std::min(room(screen_height, top), height)};
}

}  // namespace vantu::app
