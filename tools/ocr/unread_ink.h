// Narrow columns of a table (a rank, a single-digit count, a short code) are where the engine's
// layout pass fails on screens: it takes such a column for vertical text and reads it top to
// bottom as one garbled line, or drops it. Those readings are found by their height, and the ink
// that no word covers is gathered into columns to be read again, each as a block of its own.
#pragma once

#include <vector>

#include "tools/ocr/text_lines.h"

namespace vantu_ocr {

// Removes the lines read across several rows: lines whose words stand stacked one above the
// other, and single words more than twice as tall as the median line's type.
void drop_vertical_readings(std::vector<TextLine>& lines);

// A piece of the image holding ink that no word covers.
struct UnreadArea {
  PixelRect rect;
  // Whether it holds pieces on two levels or more, a column of a table; a single piece may be
  // a lone cell (a count, a price) or a mark (an arrow at a row's end).
  bool rows = false;
};

// The columns of letter-sized ink in the dark-on-light image that no word of the lines covers:
// rectangles around the pieces of such ink that lie one above the other, in the image's pixels.
// letter_height is the median height of the letters.
std::vector<UnreadArea> unread_areas(PIX* gray, const std::vector<TextLine>& lines,
                                     double letter_height);

// Adds the lines of a second reading of an area to the first, leaving out words that lie over a
// line already read; of a single piece only numbers are taken, since a mark the engine reads is
// a letter or a sign.
void add_second_reading(std::vector<TextLine>& lines, std::vector<TextLine> more,
                        const UnreadArea& area);

}  // namespace vantu_ocr
