// Monospace text (terminals, code, editors) is a grid of characters with exact spacing: every
// character takes one cell of the same width, so indentation and runs of blanks are whole numbers
// of cells. This finds that grid, on the image before recognition (to choose how the page is
// segmented) and on the recognised rows (to give their words columns).
#pragma once

#include <vector>

#include "tools/ocr/text_lines.h"

namespace vantu_ocr {

// Whether most of the text of a dark-on-light grey image is monospace: the letters' centres
// along each row lie a whole number of equal cells apart. letter_height is the median height of
// the letters in pixels.
bool looks_monospace(PIX* gray, double letter_height);

// The cell width of a row in pixels when its characters lie on a grid, 0 otherwise.
double row_pitch(const TextLine& row);

// Gives the words of every monospace row their columns. Rows one above the other with the same
// cell width form a block whose left edge is column 0. With all_monospace, rows too short to tell
// take the cell width of the image's other rows.
void place_on_grid(std::vector<TextLine>& rows, bool all_monospace);

}  // namespace vantu_ocr
