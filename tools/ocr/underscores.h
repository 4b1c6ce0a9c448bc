// Underscores between words: the recogniser often reads the low line of an identifier
// (ambiguous_words, PRIORITY_LOW) as a blank, since it stands below the letters and is thin and
// light once antialiased. The ink below the baseline in the gap tells them apart.
#pragma once

#include <vector>

#include "tools/ocr/text_lines.h"

namespace vantu_ocr {

// Joins two neighbouring words of a row into one wherever the gap between them holds a line at
// the underscore's height that the words above do not have (so an underlined link stays two
// words). gray is the dark-on-light image the words were read from.
void restore_underscores(std::vector<TextLine>& rows, PIX* gray);

}  // namespace vantu_ocr
