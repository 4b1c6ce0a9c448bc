// Characters that look alike on screen (1, l and I; 0 and O; a capital and its small letter) are
// where the recogniser errs most in code, paths, hashes and terminal listings, and where a wrong
// one breaks what is copied: a git hash, a device name, a permission string. Where the token's
// class leaves only one reading possible (a hex hash has no l, a permission string starts with a
// small l) that reading is taken; elsewhere the engine's own alternatives and confidences decide.
#pragma once

#include <vector>

#include "tools/ocr/text_lines.h"

namespace vantu_ocr {

// Chooses, in every word of the rows, between the engine's readings of look-alike characters by
// the class of the token they stand in, and keeps each word's text and symbols in step.
void choose_confusables(std::vector<TextLine>& rows);

}  // namespace vantu_ocr
