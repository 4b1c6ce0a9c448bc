// Test helper: small capture parts built from texts, with the meta a real capture would carry
// (word, line and block counts of the tree, os "linux", the test model). Shared by the store's
// unit tests, its reliability test and its benchmark.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "core/structure/block_tree.h"
#include "core/structure/text_utils.h"

namespace vantu::testing {

// A block of one type whose lines are the given texts as recognised, stacked top to bottom.
inline structure::Block block(structure::BlockType type, const QStringList& lines,
                              std::optional<int> level = std::nullopt) {
  structure::Block out;
  out.type = type;
  out.level = level;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const double y = 0.05 * static_cast<double>(i);
    out.lines.push_back(structure::BlockLine{
        i, structure::normaliseText(lines[i]), structure::trimEnd(lines[i]), {0.05, y, 0.9, 0.04}});
  }
  return out;
}

inline structure::Block paragraph(const QString& text) {
  return block(structure::BlockType::Paragraph, {text});
}

inline structure::Block heading(const QString& text, int level = 1) {
  return block(structure::BlockType::Heading, {text}, level);
}

// A part captured at the given ISO time holding these blocks.
inline structure::CapturePart part(const QString& captured_at, structure::BlockTree blocks) {
  structure::CapturePart out;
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

// One part holding one paragraph.
inline std::vector<structure::CapturePart> text_capture(const QString& captured_at,
                                                        const QString& text) {
  return {part(captured_at, {paragraph(text)})};
}

}  // namespace vantu::testing

// Lets GoogleTest print texts readably in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
