// The logic of vantu-ocr around the recogniser: argument check, conversion of the recogniser's
// boxes to top-left-origin fractions, reading order, the JSON text of the result, messages and exit
// status.
#pragma once

#include <string>
#include <vector>

#include "tools/ocr/recogniser.h"

namespace vantu_ocr {

inline constexpr char kUsage[] = "usage: vantu-ocr [--languages eng+deu] <image.png>";
// Read when no languages are named.
inline constexpr char kDefaultLanguages[] = "eng";
inline constexpr int kExitFailure = 2;

// A line's box as fractions of the image, origin at the top-left corner; never rounded or clamped.
struct Box {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

struct Line {
  std::string text;
  Box box;
  double confidence = 0;
};

// The recogniser's rectangle (origin bottom left) as a top-left-origin box.
Box to_box(const NormalisedRect& rect);

// One line per observation that has a candidate, in the recogniser's order.
std::vector<Line> to_lines(const std::vector<Observation>& observations);

// Whether a comes before b in reading order: on the same row (tops closer than half the taller
// line) by x, otherwise by y; both comparisons strict.
bool reads_before(const Line& a, const Line& b);

// Stable sort into reading order; lines that compare equal keep their order.
void sort_reading_order(std::vector<Line>& lines);

// The compact JSON object {"lines":[...]}: keys in fixed order, shortest round-trip numbers,
// UTF-8 left unescaped, no trailing line feed.
std::string encode(const std::vector<Line>& lines);

// What one run of the program produces.
struct Outcome {
  int exit_status = 0;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Whether the text names engine languages: codes of small letters, digits and underscores
// ("chi_sim") joined by plus signs.
bool valid_languages(const std::string& languages);

// Runs the program on its arguments (the program name first): the image path, after
// "--languages LIST" when other languages than English are to be read. Never throws.
Outcome run(const std::vector<std::string>& args, Recogniser& recogniser);

}  // namespace vantu_ocr
