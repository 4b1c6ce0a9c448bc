// Single quotes: the straight apostrophe (') of code and terminals and the typographic ones (’ ‘)
// of prose look alike on screen, and the engine's best path often gives one for the other: it
// reads the straight apostrophe of a terminal font as an opening quote (‘ocr-languages'), and with
// the French data the typographic apostrophe as the straight one (l'application for l’application)
// even where its own readings of the character rate ’ first. The ink decides where it can: a
// straight quote is an upright stroke, a curly one a comma, slanted, whose blob sits at the top
// (’) or at the bottom (‘). Elsewhere the engine's readings of the character decide.
#pragma once

#include <vector>

#include "tools/ocr/text_lines.h"

namespace vantu_ocr {

// The shape of the single quote whose ink lies in the box of the dark-on-light image, as
// "'", "\u2018" or "\u2019"; empty when the box holds no ink to judge.
std::string quote_shape(PIX* gray, const PixelRect& box);

// Gives every single quote of the rows the form its ink shows: on the character grid of a
// monospace row its stroke's shape; on a proportional row a comma's slant makes it curly, and
// otherwise the engine's most confident quote reading stands. Each word's text and symbols keep
// in step.
void choose_quotes(std::vector<TextLine>& rows, PIX* gray);

}  // namespace vantu_ocr
