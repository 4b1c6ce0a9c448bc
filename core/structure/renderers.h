// The four renderings of block trees: plain text, rich text (HTML beside the plain text),
// Markdown, and visual text that keeps the on-screen arrangement in a 100-column monospace grid
// with tables drawn in box-drawing characters. Lengths, widths and paddings count UTF-16 code
// units. Pure functions; thread-safe.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/structure/block_tree.h"

namespace vantu::structure {

// Columns of the visual grid.
inline constexpr int kVisualWidth = 100;

struct RenderedText {
  Format format = Format::Plain;
  QString text;
  std::optional<QString> html;  // only for Format::Rich
};

// One tree in one format: "rich" gives the plain text and the HTML.
RenderedText renderTree(const BlockTree& blocks, Format format);

// Several parts: their texts joined with a blank line and, for "rich", their HTML joined with a
// line feed.
RenderedText renderParts(const std::vector<CapturePart>& parts, Format format);

}  // namespace vantu::structure
