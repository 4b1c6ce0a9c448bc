// Turns the model's answer into a block tree, but only when the answer is a pure regrouping of
// the recognised lines: every line used once or dropped with a reason, tables consistent with
// their line lists, and no word in the result that was not recognised. The tree's text always
// comes from the input lines by id, never from the answer.
#pragma once

#include <QString>
#include <vector>

#include "core/structure/block_tree.h"

namespace vantu::structure {

// Parses, checks, assembles and verifies, in that order. Throws StructureError with the code and
// message of the first check that fails. Pure; thread-safe.
BlockTree buildTree(const std::vector<InputLine>& lines, const QString& answer);

}  // namespace vantu::structure
