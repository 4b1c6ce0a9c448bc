// Character error rate as the benchmark measures it, the same for every tool.
#pragma once

#include <QString>
#include <cstddef>

namespace vantu::bench {

// The text as compared: every run of whitespace (line breaks included) becomes one blank, and
// the ends are trimmed, so only the characters and their order count.
QString normalised(const QString& text);

// Edit distance (insertions, deletions, substitutions) between two texts in code points.
std::size_t edit_distance(const QString& a, const QString& b);

}  // namespace vantu::bench
