// Generated screen captures for the structuring benchmark: recognised lines of a realistic page
// (headings, wrapped paragraphs with hyphenated breaks, bullet and numbered lists, tables, code,
// page numbers) and the model answer that groups them correctly.
#pragma once

#include <QString>
#include <vector>

#include "core/structure/block_tree.h"

namespace vantu::bench {

struct Capture {
  std::vector<structure::InputLine> lines;
  QString answer;  // compact JSON, as the runner would return it
};

// About `line_count` lines (never fewer), the same for the same seed.
Capture make_capture(int line_count, unsigned seed);

}  // namespace vantu::bench
