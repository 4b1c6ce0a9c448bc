// The visual rendering: every line at its on-screen position in a grid of kVisualWidth columns,
// tables as box-drawing tables. Used by renderers.cpp; pure and thread-safe.
#pragma once

#include <QString>
#include <QStringList>

#include "core/structure/block_tree.h"
#include "core/structure/renderers.h"

namespace vantu::structure {

// The lines of the text wrapped at single spaces to the width; a word longer than the width is
// cut into pieces of the width (never between the two halves of a surrogate pair). Gives one
// empty line for a text without words.
QStringList wrap_text(const QString& text, int width);

// The whole tree as visual text, trailing spaces and tabs removed from every line.
QString render_visual(const BlockTree& blocks);

}  // namespace vantu::structure
