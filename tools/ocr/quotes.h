// Single quotes: the recogniser reads the straight apostrophe of a terminal font as an opening
// quote (‘ocr-languages'). The ink decides: a straight quote is an upright stroke of even weight,
// a curly one a comma whose blob sits at the top (’) or at the bottom (‘).
#pragma once

#include <vector>

#include "tools/ocr/text_lines.h"

namespace vantu_ocr {

// The shape of the single quote whose ink lies in the box of the dark-on-light image, as
// "'", "\u2018" or "\u2019"; empty when the box holds no ink to judge.
std::string quote_shape(PIX* gray, const PixelRect& box);

// Gives every single quote on the character grid of a monospace row the form its ink shows,
// keeping each word's text and symbols in step.
void choose_quotes(std::vector<TextLine>& rows, PIX* gray);

}  // namespace vantu_ocr
