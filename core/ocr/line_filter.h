// Which recognised lines go on to structuring. Table rules, frames and a drag that starts on a
// window's edge come back as lines with no text; a row that the edge of a selection cuts through
// comes back as gibberish read with a low confidence. Neither belongs in a capture: people expect
// a partly selected row to be left out, as it is when they select text by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ocr/ocr_line.h"

namespace vantu::ocr {

// Below this confidence a line that touches the edge of a selection is taken for a cut row. Rows
// read whole score above 0.75 on screen text, bullets included; rows cut through their letters
// fall below 0.5.
inline constexpr double kCutRowConfidence = 0.7;
// How near an edge of the selected image, in its pixels, a line's box counts as touching it.
inline constexpr double kEdgeTouchPixels = 2;

// The lines whose text holds more than whitespace, in their order. Pure.
std::vector<OcrLineOut> lines_with_text(std::vector<OcrLineOut> lines);

// The lines of a selected screen area, `width` × `height` pixels, that go on to structuring:
// lines_with_text, less each line whose box touches an edge of the area and whose confidence is
// below kCutRowConfidence. A line without a confidence stays. Pure.
std::vector<OcrLineOut> lines_of_selection(std::vector<OcrLineOut> lines, std::uint32_t width,
                                           std::uint32_t height);

}  // namespace vantu::ocr
