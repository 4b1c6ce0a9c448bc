/*
 * Both filters take the list by value, erase from it in place and hand it back, so the caller's
 * list is untouched unless it is moved in.
 */
#include "core/ocr/line_filter.h"

#include <algorithm>

#include "core/base/text.h"

namespace vantu::ocr {
namespace {

bool touches_an_edge(const OcrBox& box, std::uint32_t width, std::uint32_t height) {
  // Boxes are fractions, so the pixel margin is too: 2 of 110 rows is 0.018, and a box ending at
  // 0.97 doesn't touch. A zero size gives margin 0 instead of a division by zero.
  const double near_x = width > 0 ? kEdgeTouchPixels / width : 0;
  const double near_y = height > 0 ? kEdgeTouchPixels / height : 0;
  return box.x <= near_x || box.y <= near_y || box.x + box.w >= 1 - near_x ||
         box.y + box.h >= 1 - near_y;
}

}  // namespace

std::vector<OcrLineOut> lines_with_text(std::vector<OcrLineOut> lines) {
  std::erase_if(lines, [](const OcrLineOut& line) { return text::trimmed(line.text).isEmpty(); });
  return lines;
}

std::vector<OcrLineOut> lines_of_selection(std::vector<OcrLineOut> lines, std::uint32_t width,
                                           std::uint32_t height) {
  lines = lines_with_text(std::move(lines));
  std::erase_if(lines, [&](const OcrLineOut& line) {
    return line.confidence && *line.confidence < kCutRowConfidence &&
           touches_an_edge(line.box, width, height);
  });
  return lines;
}

}  // namespace vantu::ocr
