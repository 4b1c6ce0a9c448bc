/*
 * Builds capture parts from plain texts in layers: texts become the lines of a block, blocks
 * become a part with its meta, and text_capture wraps a single paragraph in a single part.
 */
#include "tests/support/capture_parts.h"

#include <utility>

#include "core/structure/text_utils.h"

namespace vantu::testing {

structure::Block block(structure::BlockType type, const QStringList& lines,
                       std::optional<int> level) {
  structure::Block out;
  out.type = type;
  out.level = level;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // Lines are 0.04 high and start 0.05 apart, so they never overlap: the third runs from 0.10 to
    // 0.14.
    const double y = 0.05 * static_cast<double>(i);
    out.lines.push_back(structure::BlockLine{i,
                                             structure::normaliseText(lines[i]),
                                             structure::trim_end(lines[i]),
                                             {0.05, y, 0.9, 0.04}});
  }
  return out;
}

structure::Block paragraph(const QString& text) {
  return block(structure::BlockType::Paragraph, {text});
}

structure::Block heading(const QString& text, int level) {
  return block(structure::BlockType::Heading, {text}, level);
}

structure::CapturePart part(const QString& captured_at, structure::BlockTree blocks) {
  structure::CapturePart out;
  // The counts are taken before blocks is moved into the part below; afterwards they would be read
  // from a moved-from tree.
  out.meta.wordCount = structure::countTreeWords(blocks);
  out.meta.lineCount = structure::countTreeLines(blocks);
  out.meta.blockCount = static_cast<std::int64_t>(blocks.size());
  out.meta.capturedAt = captured_at;
  out.meta.os = "linux";
  out.meta.modelId = "test-model";
  out.meta.modelVersion = "1";
  out.blocks = std::move(blocks);
  return out;
}

std::vector<structure::CapturePart> text_capture(const QString& captured_at, const QString& text) {
  return {part(captured_at, {paragraph(text)})};
}

}  // namespace vantu::testing

// Stays in the global namespace, that of QString, because GoogleTest finds PrintTo through the
// namespace of its argument.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
