// From the recogniser's words to the lines vantu-ocr reports. A line that starts with a marked
// shape gets a bullet for it or loses it (a checkbox is no text); pieces of one row that the
// engine's layout pass cut apart are joined again, since a terminal listing or a table row is one
// row to whoever reads the screen; and a row of proportional text is cut into cells where a gap
// much wider than a blank separates its words (table cells, a menu item and its shortcut, two
// buttons side by side), the cells keeping the row's height so that they read as one row.
// Monospace rows are never cut: their gaps are runs of blanks on the character grid.
#pragma once

#include <string>
#include <vector>

#include "tools/ocr/prepare.h"

namespace vantu_ocr {

// One reading of a character and the engine's confidence in it, 0..1.
struct Choice {
  std::string text;  // UTF-8
  float confidence = 0;
};

// One character as recognised: its box and the engine's readings, the chosen one first.
struct Symbol {
  PixelRect box;
  std::vector<Choice> choices;
  int column = -1;  // on a monospace row, as Word::column
};

struct Word {
  std::string text;  // UTF-8
  PixelRect box;
  float confidence = 0;         // 0..1
  int baseline = 0;             // y of the line the word's letters stand on
  std::vector<Symbol> symbols;  // left to right; their first choices spell text
  // On a monospace row: the character column the word starts at, counted from the left edge of
  // its block of monospace rows; -1 on proportional rows.
  int column = -1;
  double pitch = 0;  // on a monospace row, the width of one cell in pixels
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

// Joins the lines that stand on one baseline with type of one height and do not overlap, words
// left to right, rows top to bottom.
std::vector<TextLine> join_rows(std::vector<TextLine> lines);

// Drops words that are interface marks the engine took for text: a short word of low confidence
// standing apart from everything else on its row (an icon, a check mark, an arrow), or one or two
// doubtful characters in a square before a row's first word and further from it than a blank (a
// check mark or a status emblem before an item). Words on the character grid of a monospace row
// and bullets are kept.
void drop_icons(std::vector<TextLine>& rows);

// A piece of a row that is reported as one line: its words and the row's top and bottom.
struct Cell {
  TextLine words;
  int top = 0;
  int bottom = 0;
};

// Cuts every proportional row where the gap between two words exceeds its type_height, except
// after a leading bullet. The
// height of the line's box would not do: a line without descenders ("Publish the notes") is a
// quarter lower, and the gap after a list's bullet would cut the bullet off. Monospace rows
// (whose words have columns) stay whole.
std::vector<Cell> split_at_gaps(const std::vector<TextLine>& rows);

// The words joined by single blanks; on a monospace row, every character in its column, after
// the row's indentation, with blanks wherever the grid holds no character.
std::string text_of(const TextLine& line);

// The smallest rectangle holding every word of a non-empty line.
PixelRect box_of(const TextLine& line);

// The cell's words from left to right, over the height of its row.
PixelRect box_of(const Cell& cell);

// The mean confidence of the words of a non-empty line.
float confidence_of(const TextLine& line);

}  // namespace vantu_ocr
