// Generated inputs of the cleaners benchmark: mixed text (log lines, prose, code, config files)
// with a sprinkling of secrets and personal details, and a capture of passages of every kind.
// Deterministic for a seed.
#pragma once

#include <QString>
#include <vector>

#include "core/structure/block_tree.h"

namespace vantu::bench {

// About `bytes` of mixed text, whole lines.
QString mixed_text(qsizetype bytes, unsigned seed);

// One part holding `passages` passages: paragraphs, list items, table cells and code lines.
structure::CapturePart capture_of_passages(int passages, unsigned seed);

}  // namespace vantu::bench
