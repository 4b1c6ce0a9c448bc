/*
 * Checks the arithmetic that turns a page rectangle into screenshot pixels, and the choice of the
 * display under the pointer. Each test walks a table of inputs and expected results; the tests
 * share no state and need no real screen, since the functions under test work on plain values. The
 * expectations do not abort, so one failing row leaves the later rows to run, and the failure
 * prints which row it was.
 */
#include "app/capture/selection.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

#include <cmath>
#include <limits>

#include "app/capture/display_rule.h"

namespace vantu::app {
namespace {

// CropRect declares no equality operator; a vector brings one, and gtest prints its elements when
// a comparison fails.
std::vector<std::uint32_t> as_list(const CropRect& r) { return {r.x, r.y, r.width, r.height}; }

TEST(Selection, PixelCountsRoundHalvesAwayFromZeroAndClamp) {
  const std::pair<double, std::uint32_t> cases[] = {
      {10.5, 11},          {10.49, 10},
      {-0.5, 0},           {-20, 0},
      {std::nan(""), 0},   {4294967295.4, 4294967295u},
      {1e12, 4294967295u}, {std::numeric_limits<double>::infinity(), 4294967295u},
  };
  for (const auto& [value, pixels] : cases) EXPECT_EQ(to_pixel_count(value), pixels) << value;
}

TEST(Selection, CropsThePageRectangleAtDevicePixels) {
  struct Case {
    const char* what;
    double x, y, w, h, view_width;
    std::uint32_t screen_width, screen_height;
    std::vector<std::uint32_t> expected;
  };
  // Factor 2 is 2880 / 1440, so x 100 becomes 200 and width 200 becomes 400.
  const Case cases[] = {
      {"scale factor 2", 100, 50, 200, 30, 1440, 2880, 1800, {200, 100, 400, 60}},
      {"factor 1, halves rounded", 10.5, 0, 100, 100, 1000, 1000, 800, {11, 0, 100, 100}},
      {"negative start does not shorten", -20, 0, 100, 100, 1000, 1000, 800, {0, 0, 100, 100}},
      {"cut at the right edge", 950, 0, 100, 100, 1000, 1000, 800, {950, 0, 50, 100}},
      {"starting past the right edge", 1010, 0, 100, 100, 1000, 1000, 800, {1000, 0, 0, 100}},
      {"cut at the bottom edge", 0, 790, 100, 100, 1000, 1000, 800, {0, 790, 100, 10}},
      {"1.5 wide at factor 2", 0, 0, 1.5, 100, 500, 1000, 800, {0, 0, 3, 200}},
      {"2 wide at factor 2", 0, 0, 2, 100, 500, 1000, 800, {0, 0, 4, 200}},
      {"a page of no width", 10, 10, 100, 100, 0, 1000, 800, {1000, 800, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(as_list(crop_rect(c.x, c.y, c.w, c.h, c.view_width, c.screen_width, c.screen_height)),
              c.expected)
        << c.what;
  }
}

TEST(DisplayRule, ChoosesTheFirstDisplayUnderThePointer) {
  const std::vector<DisplayBounds> side_by_side = {{0, 0, 1440, 900, 1}, {1440, 0, 1440, 900, 1}};
  // At factor 2 the first display reaches 1440 * 2 = 2880 across and 900 * 2 = 1800 down, which
  // takes in (2000, 1000); the second lies at negative x.
  const std::vector<DisplayBounds> scaled = {{0, 0, 1440, 900, 2}, {-1920, 0, 1920, 1080, 1}};
  struct Case {
    const std::vector<DisplayBounds>* displays;
    double px, py;
    std::size_t expected;
  };
  const Case cases[] = {
      {&side_by_side, 100, 100, 0},
      {&side_by_side, 1440, 0, 1},  // the left edge belongs to the display
      {&side_by_side, 2879, 899, 1},
      {&side_by_side, 5000, 5000, 0},  // outside every display: the first
      {&side_by_side, -1, 10, 0},
      {&scaled, 2000, 1000, 0},  // within the size times the scale factor
      {&scaled, -100, 500, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_display(*c.displays, c.px, c.py), c.expected) << c.px << "," << c.py;
  }
}

}  // namespace
}  // namespace vantu::app
