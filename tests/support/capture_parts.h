// Test helper: small capture parts built from texts, with the meta a real capture would carry
// (word, line and block counts of the tree, os "linux", the test model). Shared by the store's
// unit tests, the command tests, the reliability test and the store's benchmark.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>
#include <vector>

#include "core/structure/block_tree.h"

namespace vantu::testing {

// A block of one type whose lines are the given texts as recognised, stacked top to bottom.
structure::Block block(structure::BlockType type, const QStringList& lines,
                       std::optional<int> level = std::nullopt);
structure::Block paragraph(const QString& text);
structure::Block heading(const QString& text, int level = 1);

// A part captured at the given ISO time holding these blocks.
structure::CapturePart part(const QString& captured_at, structure::BlockTree blocks);

// One part holding one paragraph.
std::vector<structure::CapturePart> text_capture(const QString& captured_at, const QString& text);

}  // namespace vantu::testing

// Lets GoogleTest print texts readably in failure messages.
void PrintTo(const QString& text, std::ostream* out);
