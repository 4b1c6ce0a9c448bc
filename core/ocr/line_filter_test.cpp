#include "core/ocr/line_filter.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantu::ocr {
namespace {

std::vector<QString> texts(const std::vector<OcrLineOut>& lines) {
  std::vector<QString> out;
  for (const OcrLineOut& line : lines) out.push_back(line.text);
  return out;
}

TEST(LineFilter, LinesWithoutTextNeverGoOn) {
  const std::vector<OcrLineOut> lines = {
      {"", {0.2, 0.1, 0.004, 0.64}, 0.1},  // a table's vertical rule
      {"Region", {0.1, 0.2, 0.2, 0.05}, 0.95},
      {" \t\u00a0\u2003", {0.005, 0.96, 0.99, 0.037}, 0.5},  // a frame's bottom line
      {"\n", {0.3, 0.3, 0.1, 0.1}, std::nullopt},
      {" Sales ", {0.5, 0.2, 0.2, 0.05}, 0.9},
  };
  EXPECT_EQ(texts(lines_with_text(lines)), (std::vector<QString>{"Region", " Sales "}));
  EXPECT_TRUE(lines_with_text({}).empty());
}

TEST(LineFilter, ARowCutByTheSelectionsEdgeIsLeftOutWhenItReadsBadly) {
  // A 900 × 110 pixel selection: 2 pixels are 0.0022 of its width and 0.018 of its height.
  const struct {
    OcrBox box;
    std::optional<double> confidence;
    bool kept;
  } cases[] = {
      {{0.04, 0.38, 0.65, 0.36}, 0.96, true},          // a row inside the selection
      {{0.04, 0.81, 0.93, 0.19}, 0.46, false},         // cut by the bottom edge
      {{0.04, 0.0, 0.93, 0.2}, 0.2, false},            // cut by the top edge
      {{0.0, 0.3, 0.5, 0.2}, 0.5, false},              // cut by the left edge
      {{0.6, 0.3, 0.4, 0.2}, 0.5, false},              // cut by the right edge
      {{0.04, 0.81, 0.93, 0.16}, 0.46, true},          // 3.3 pixels short of the bottom
      {{0.04, 0.81, 0.93, 0.19}, 0.7, true},           // read well enough to keep
      {{0.04, 0.81, 0.93, 0.19}, std::nullopt, true},  // no confidence to judge by
      {{0.0, 0.0, 1.0, 1.0}, 0.79, true},              // a bullet selected tightly
      {{0.3, 0.3, 0.2, 0.2}, 0.1, true},               // poor, but whole
  };
  for (const auto& c : cases) {
    const std::vector<OcrLineOut> kept =
        lines_of_selection({{"row", c.box, c.confidence}}, 900, 110);
    EXPECT_EQ(kept.size(), c.kept ? 1u : 0u) << c.box.x << "," << c.box.y << " " << c.box.w << "x"
                                             << c.box.h << " " << c.confidence.value_or(-1);
  }
  // The text rule holds as well, and the order stays.
  const std::vector<OcrLineOut> lines = {{"a", {0.1, 0.1, 0.2, 0.2}, 0.9},
                                         {"", {0.1, 0.4, 0.2, 0.2}, 0.9},
                                         {"b", {0.1, 0.7, 0.2, 0.2}, 0.9}};
  EXPECT_EQ(texts(lines_of_selection(lines, 900, 110)), (std::vector<QString>{"a", "b"}));
}

}  // namespace
}  // namespace vantu::ocr
