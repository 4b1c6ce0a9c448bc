/*
 * Compares the dumped text rather than the parsed values, so that key order and number formatting
 * are checked too.
 */
#include "core/ocr/ocr_line.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantu::ocr {
namespace {

TEST(OcrLineJson, WritesKeysInOrderWithNullForMissingOrNonFiniteValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<OcrLineOut> lines;
    std::string expected;
  };
  // 0.3f widened to double is not 0.3, and the longer digits show that nothing is rounded on the
  // way out. Blanks and boxes outside 0 to 1 also pass through unchanged.
  const Case cases[] = {
      {{}, "[]"},
      {{{"Grüße, 東京", {0.25, 0.5, 0.125, 1}, double(0.3f)}},
       R"([{"text":"Grüße, 東京","box":{"x":0.25,"y":0.5,"w":0.125,"h":1},)"
       R"("confidence":0.30000001192092896}])"},
      {{{" a ", {-0.1, 1e-7, 1.2, 0.1}, std::nullopt}, {"", {nan, 0, inf, 0}, nan}},
       R"([{"text":" a ","box":{"x":-0.1,"y":1e-07,"w":1.2,"h":0.1},"confidence":null},)"
       R"({"text":"","box":{"x":null,"y":0,"w":null,"h":0},"confidence":null}])"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::dump(to_json(c.lines)), c.expected);
}

TEST(OcrLineJson, WritesASelectionResult) {
  // The height is above 2147483647, so a conversion to a signed 32-bit number would show.
  const SelectionResult result{{{"Hi", {0, 0, 1, 1}, 1.0}}, 640, 4000000000u};
  EXPECT_EQ(json::dump(to_json(result)),
            R"({"lines":[{"text":"Hi","box":{"x":0,"y":0,"w":1,"h":1},"confidence":1}],)"
            R"("width":640,"height":4000000000})");
}

}  // namespace
}  // namespace vantu::ocr
