#include "app/windows/placement.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

namespace vantu::app {
namespace {

TEST(Placement, PanelGoesBesideTheSelectionInsideItsDisplay) {
  struct Case {
    Rect selection;
    QPointF expected;
  };
  // A display of 1440 x 900: the panel's top may be at most 900 - 540 - 16 = 344.
  const Case cases[] = {
      {{100, 300, 200, 40}, {316, 300}},   // right of the selection
      {{1000, 300, 300, 40}, {564, 300}},  // no room on the right: left of it
      {{0, 300, 1440, 40}, {1004, 300}},   // room on neither side: against the right edge
      {{100, 600, 200, 40}, {316, 344}},   // kept above the bottom
      {{100, 5, 200, 40}, {316, 16}},      // kept below the top
      // Wider than the room beside it: below it when the panel fits there...
      {{0, 100, 1440, 200}, {16, 316}},    // left edge kept inside the display
      {{200, 50, 1100, 250}, {200, 316}},  // level with the selection's left edge
      // ...else above it...
      {{0, 600, 1440, 200}, {16, 44}},
      {{300, 600, 1000, 100}, {300, 44}},
      // ...else, with no room anywhere around it, against the right edge.
      {{0, 0, 1440, 900}, {1004, 16}},
      {{0, 300, 1440, 300}, {1004, 300}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panel_position(c.selection, DisplayFrame{0, 0, 1440, 900}), c.expected)
        << c.selection.x << "," << c.selection.y;
    // The same selection on a second display to the right lands 1440 further right.
    EXPECT_EQ(panel_position(c.selection, DisplayFrame{1440, 0, 1440, 900}),
              c.expected + QPointF(1440, 0));
    // Without an overlay the panel is placed as on a 1440-wide display at the origin.
    EXPECT_EQ(panel_position(c.selection, std::nullopt), c.expected);
  }
  // A display too short for the panel keeps its top 16 below the display's top.
  EXPECT_EQ(panel_position({100, 300, 200, 40}, DisplayFrame{0, 0, 1440, 500}), QPointF(316, 16));
  // On a display narrower than two panels the panel below a selection keeps to its right edge.
  EXPECT_EQ(panel_position({400, 20, 300, 100}, DisplayFrame{0, 0, 800, 900}), QPointF(364, 136));
}

TEST(Placement, FloatingWindowsGoTopRightOfTheDisplayBounds) {
  const DisplayBounds retina{0, 0, 2880, 1800, 2};
  EXPECT_EQ(floating_position(retina, kCollectWidth), QPointF(1056, 48));
  EXPECT_EQ(floating_position(retina, kDocumentsWidth), QPointF(976, 48));
  EXPECT_EQ(floating_position(DisplayBounds{1440, 100, 1920, 1080, 1}, kCollectWidth),
            QPointF(2976, 148));
  EXPECT_EQ(floating_position(std::nullopt, kCollectWidth), QPointF(100, 80));
}

TEST(Placement, PercentEncodeKeepsOnlyUnreservedBytes) {
  const std::pair<QString, QString> cases[] = {
      {"No display found", "No%20display%20found"},
      {"a-b.c_d~e", "a-b.c_d~e"},
      {"x=1&y=2?#/", "x%3D1%26y%3D2%3F%23%2F"},
      {QString::fromUtf8("caf\u00e9 \u2026"), "caf%C3%A9%20%E2%80%A6"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases)
    EXPECT_EQ(percent_encode(text), encoded) << text.toStdString();
}

}  // namespace
}  // namespace vantu::app
