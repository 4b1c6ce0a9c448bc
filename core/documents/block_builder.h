// Makes blocks and lines with synthetic boxes for documents that have no page geometry. Boxes
// are laid out so the visual rendering indents list levels 4 columns apart and keeps code
// indentation column for column (it takes a character's width from box width / text length).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/documents/reading_budget.h"
#include "core/structure/block_tree.h"

namespace vantu::documents {

// One item of a list: its text and how deep it is nested (0 for the outermost level).
struct ListItem {
  QString text;
  int level = 0;
};

// One builder serves one document, so its line ids are unique within it, and it counts the
// document's lines in its budget: every method throws as ReadingBudget::add_line. Not
// thread-safe.
class BlockBuilder {
 public:
  explicit BlockBuilder(std::stop_token stop = {}) : m_budget(std::move(stop)) {}

  // The reading's budget, for what a reader counts besides the lines made here.
  ReadingBudget& budget() { return m_budget; }

  // The text normalised; raw keeps it without trailing whitespace; x steps 0.024 per level.
  structure::BlockLine line(const QString& text, int indent = 0);
  // Like line, but raw keeps the leading whitespace and x follows it (a tab counts 4 spaces).
  structure::BlockLine code(const QString& text);
  // A block with one line per text.
  structure::Block block(structure::BlockType type, const QStringList& texts,
                         std::optional<int> level = std::nullopt,
                         std::optional<bool> ordered = std::nullopt);
  // A list block: one line per item, indented by its level.
  structure::Block list(bool ordered, const std::vector<ListItem>& items);
  // A table block: rows padded to the longest, one line per cell; lines are the rows flattened.
  structure::Block table(const std::vector<QStringList>& rows);

 private:
  structure::BlockLine next_line(const QString& text, const QString& raw, double x);

  ReadingBudget m_budget;
  std::int64_t m_counter = 0;
  double m_y = 0;
};

// One entry of text for the layout model.
struct TextEntry {
  QString text;
  int indent = 0;
  std::optional<double> size;  // relative size; absent counts as the median
  bool gap_before = false;
};

// Lines with ids 0.. for the entries; y advances 1 per entry (2 after a gap) and is rescaled
// later by chunking; heights follow the sizes relative to their median. The readers count the
// entries in their budget as they make them.
std::vector<structure::InputLine> layoutTextLines(const std::vector<TextEntry>& entries);

// The middle value (the mean of the two middle ones for an even count); 0 for no values.
double median(std::vector<double> values);

}  // namespace vantu::documents
