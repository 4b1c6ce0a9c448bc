// From the recogniser's words to the lines vantu-ocr reports. A line that starts with a marked
// shape gets a bullet for it or loses it (a checkbox is no text), and a line is cut where a gap
// much wider than a blank separates its words: table cells, a menu item and its shortcut, or two
// buttons side by side are separate lines, as a reader of the screen sees them.
#pragma once

#include <string>
#include <vector>

#include "tools/ocr/prepare.h"

namespace vantu_ocr {

struct Word {
  std::string text;  // UTF-8
  PixelRect box;
  float confidence = 0;  // 0..1
  int baseline = 0;      // y of the line the word's letters stand on
};

// The words of one line, left to right.
using TextLine = std::vector<Word>;

inline constexpr char kBullet[] = "\u2022";

// Replaces a first word that is a marked bullet with the bullet character and drops a first word
// that is a marked box; a line left without words disappears.
void apply_marks(std::vector<TextLine>& lines, const std::vector<Mark>& marks);

// A line's full height, descenders included, whether or not its words have any: four thirds of
// its height above the baseline.
int type_height(const TextLine& line);

// Cuts every line where the gap between two words exceeds its type_height. The height of the
// line's box would not do: a line without descenders ("Publish the notes") is a quarter lower,
// and the gap after a list's bullet would cut the bullet off.
std::vector<TextLine> split_at_gaps(const std::vector<TextLine>& lines);

// The line's words joined by single blanks.
std::string text_of(const TextLine& line);

// The smallest rectangle holding every word of a non-empty line.
PixelRect box_of(const TextLine& line);

// The mean confidence of the words of a non-empty line.
float confidence_of(const TextLine& line);

}  // namespace vantu_ocr
