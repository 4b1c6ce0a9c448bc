// Interface furniture in a screen image: rules, frames, filled buttons, checkboxes and list
// bullets around UI text. The recogniser reads frames and checkboxes as letters, drops light text
// on filled buttons and has no bullet in its alphabet; this pass clears what it can from the image
// and marks the rest for the lines it touches.
#pragma once

#include <vector>

#include "tools/ocr/prepare.h"

namespace vantu_ocr {

// Works on a grey image with dark text on a light ground whose letters are about letter_height
// pixels tall and whose edges are antialiased over about fringe pixels. Erases rules and large
// frames, turns light text on filled shapes dark on light, and gives the bullets and small boxes.
std::vector<Mark> tidy_furniture(PIX* gray, double letter_height, int fringe);

}  // namespace vantu_ocr
