// The arithmetic of cutting a selection out of the held screenshot: the page's rectangle is in
// its own units, the screenshot in device pixels, and one factor (screenshot width over page
// width) converts both axes.
#pragma once

#include <cstdint>

namespace vantu::app {

// The smallest crop, in pixels along either side, that is worth recognising.
inline constexpr std::uint32_t kMinimumCropSide = 4;

// A rectangle of the screenshot in pixels.
struct CropRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A value in pixels: rounded to the nearest whole number with halves away from zero; NaN and
// negative values give 0, values past 4294967295 give 4294967295. Pure.
std::uint32_t to_pixel_count(double value);

// The part of a `screen_width` x `screen_height` screenshot that the page rectangle (x, y, w, h)
// covers on a page `view_width` wide. A rectangle reaching past an edge is cut there; one starting
// past an edge gets a side of 0. Pure.
CropRect crop_rect(double x, double y, double w, double h, double view_width,
                   std::uint32_t screen_width, std::uint32_t screen_height);

}  // namespace vantu::app
