// Passages: the units of text that cleaners read and change. A capture's trees are cut into
// passages (one per paragraph, heading, caption, list line, table cell or code line), the cleaners
// work on their texts, and the changed texts are put back into copies of the trees. Also the
// batching and the listing of passages in prompts. Pure functions; thread-safe.
#pragma once

#include <QString>
#include <map>
#include <vector>

#include "core/structure/block_tree.h"

namespace vantu::cleaners {

enum class PassageKind { Paragraph, Heading, Caption, Item, Cell, Code };

// "paragraph", "heading", "caption", "item", "cell" or "code".
QString passage_kind_name(PassageKind kind);

// Where a passage came from: `line` for items and code lines, `row` and `col` for cells; -1 where
// not used.
struct PassageLocation {
  int part = 0;
  int block = 0;
  int line = -1;
  int row = -1;
  int col = -1;
};

struct Passage {
  int id = 0;  // 0-based, in the order of collection, unique within one cleaning
  PassageKind kind = PassageKind::Paragraph;
  QString text;  // as collected
  PassageLocation at;
};

using Passages = std::vector<Passage>;
// New texts by passage id.
using PassageTexts = std::map<int, QString>;

// The passages of the parts, in part, block and line order.
Passages collectPassages(const std::vector<structure::CapturePart>& parts);

// Copies of the parts with every changed passage (a new text that differs from its collected
// text) written back; blocks and parts without a change are returned as they were.
std::vector<structure::CapturePart> applyPassages(const std::vector<structure::CapturePart>& parts,
                                                  const Passages& passages,
                                                  const PassageTexts& texts);

inline constexpr int kBatchWords = 260;
inline constexpr int kBatchPassages = 12;

// Consecutive groups of at most 12 passages and 260 words; a longer passage forms a batch alone
// and is never split.
std::vector<Passages> batchPassages(const Passages& passages);

// One line per passage, "[id] text", whitespace runs collapsed to one space.
QString formatPassages(const Passages& batch);

}  // namespace vantu::cleaners
