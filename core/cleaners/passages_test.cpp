/*
 * Follows passages from collection through write-back, and checks batching and listing on passages
 * built by hand. Most write-back checks use sample_part, whose blocks cover every block type, so
 * the ids and indexes in the expectations depend on the order and number of its lines. Changing
 * the sample means recounting them.
 */
#include "core/cleaners/passages.h"

#include <gtest/gtest.h>

#include "core/structure/text_utils.h"
#include "tests/support/qstring_printer.h"

namespace vantu::cleaners {
namespace {

using structure::Block;
using structure::BlockLine;
using structure::BlockType;
using structure::Box;
using structure::CapturePart;

// Fills text and raw the way a rewritten line gets them, so collected and changed lines can be
// compared alike.
BlockLine line(std::int64_t id, const QString& text, Box box = {}) {
  return BlockLine{id, structure::normaliseText(text), text, box};
}

Block block(BlockType type, std::vector<BlockLine> lines) {
  Block out;
  out.type = type;
  out.lines = std::move(lines);
  return out;
}

// A part with one block of every kind.
CapturePart sample_part() {
  Block heading = block(BlockType::Heading, {line(0, "Release plan")});
  heading.level = 1;
  // The edges of the joint box come from different lines: left from the second, top from the
  // first, right and bottom from the third. A box copied from one line would not pass.
  Block paragraph = block(BlockType::Paragraph, {line(1, "Ask Tom", {0.1, 0.2, 0.5, 0.05}),
                                                 line(2, "Reed about", {0.05, 0.25, 0.3, 0.05}),
                                                 line(3, "the launch.", {0.1, 0.3, 0.7, 0.06})});
  Block list = block(BlockType::List, {line(4, "- First item"), line(5, "- Second item")});
  Block table = block(BlockType::Table, {});
  table.rows = std::vector<std::vector<BlockLine>>{{line(6, "Owner"), line(7, "Task")},
                                                   {line(8, "Tom"), line(9, "Docs")}};
  // Repeats the cells in lines, row by row, the layout that writing back a cell produces.
  for (const auto& row : *table.rows) table.lines.insert(table.lines.end(), row.begin(), row.end());
  Block code = block(BlockType::Code, {line(10, "if x:"), line(11, "    run()")});
  Block caption = block(BlockType::Caption, {line(12, "Figure 1")});
  CapturePart part;
  part.blocks = {heading, paragraph, list, table, code, caption};
  // Counted from the finished blocks, so the sample starts with metadata that matches its content.
  part.meta.wordCount = structure::countTreeWords(part.blocks);
  part.meta.lineCount = structure::countTreeLines(part.blocks);
  part.meta.blockCount = 6;
  part.meta.os = "linux";
  return part;
}

TEST(PassagesTest, CollectsOnePassagePerUnitAcrossParts) {
  const Passages passages = collectPassages({sample_part(), sample_part()});
  // Each part gives 11 passages: one heading, one paragraph, two items, four cells, two code lines
  // and one caption.
  ASSERT_EQ(passages.size(), 22u);
  struct Expected {
    PassageKind kind;
    QString text;
    int block, line, row, col;
  };
  // Items come without their "- " marker and the paragraph's three lines are joined by spaces,
  // while code keeps its indentation.
  const std::vector<Expected> first_part = {
      {PassageKind::Heading, "Release plan", 0, -1, -1, -1},
      {PassageKind::Paragraph, "Ask Tom Reed about the launch.", 1, -1, -1, -1},
      {PassageKind::Item, "First item", 2, 0, -1, -1},
      {PassageKind::Item, "Second item", 2, 1, -1, -1},
      {PassageKind::Cell, "Owner", 3, -1, 0, 0},
      {PassageKind::Cell, "Task", 3, -1, 0, 1},
      {PassageKind::Cell, "Tom", 3, -1, 1, 0},
      {PassageKind::Cell, "Docs", 3, -1, 1, 1},
      {PassageKind::Code, "if x:", 4, 0, -1, -1},
      {PassageKind::Code, "    run()", 4, 1, -1, -1},
      {PassageKind::Caption, "Figure 1", 5, -1, -1, -1},
  };
  for (std::size_t i = 0; i < first_part.size(); ++i) {
    const auto& p = passages[i];
    const auto& e = first_part[i];
    EXPECT_EQ(p.id, int(i));
    EXPECT_EQ(p.kind, e.kind) << i;
    EXPECT_EQ(p.text, e.text) << i;
    EXPECT_EQ(p.at.part, 0);
    EXPECT_EQ(p.at.block, e.block) << i;
    EXPECT_EQ(p.at.line, e.line) << i;
    EXPECT_EQ(p.at.row, e.row) << i;
    EXPECT_EQ(p.at.col, e.col) << i;
  }
  // Ids run on across parts, so 11 is the heading of the second part.
  EXPECT_EQ(passages[11].id, 11);
  EXPECT_EQ(passages[11].at.part, 1);
}

TEST(PassagesTest, ApplyWithoutChangesGivesThePartsBack) {
  const std::vector<CapturePart> parts = {sample_part()};
  const Passages passages = collectPassages(parts);
  PassageTexts same;
  for (const auto& p : passages) same[p.id] = p.text;
  const auto result = applyPassages(parts, passages, same);
  ASSERT_EQ(result.size(), 1u);
  // The joined paragraph text equals what was collected, so its three lines and their boxes must
  // survive.
  EXPECT_EQ(result[0].blocks[1].lines.size(), 3u);
  EXPECT_EQ(result[0].blocks[1].lines[1].box.x, 0.05);
}

TEST(PassagesTest, ApplyWritesEachKindBackInPlace) {
  const std::vector<CapturePart> parts = {sample_part(), sample_part()};
  const Passages passages = collectPassages(parts);
  // The ids stand for the paragraph, the second item, the cell in row 1 and column 0, and the
  // second code line. The double spaces tell raw, which keeps them, from text, which does not.
  const PassageTexts texts = {{1, "Ask  Person A about the launch."},
                              {3, "Another  item"},
                              {6, "[name]"},
                              {9, "    run_all()"}};
  const auto result = applyPassages(parts, passages, texts);
  const auto& blocks = result[0].blocks;

  // The paragraph becomes one line over the box of all three.
  ASSERT_EQ(blocks[1].lines.size(), 1u);
  EXPECT_EQ(blocks[1].lines[0].id, 1);
  EXPECT_EQ(blocks[1].lines[0].text, "Ask Person A about the launch.");
  EXPECT_EQ(blocks[1].lines[0].raw, "Ask  Person A about the launch.");
  const Box box = blocks[1].lines[0].box;
  EXPECT_DOUBLE_EQ(box.x, 0.05);
  EXPECT_DOUBLE_EQ(box.y, 0.2);
  // The right edges are 0.6, 0.35 and 0.8, and the lower edges 0.25, 0.3 and 0.36; the largest of
  // each counts. The box stores differences, so the sums may be off by rounding and are compared
  // with a tolerance.
  EXPECT_DOUBLE_EQ(box.x + box.w, 0.8);
  EXPECT_DOUBLE_EQ(box.y + box.h, 0.36);

  // A list line carries the new text without its old marker; the other line is untouched.
  EXPECT_EQ(blocks[2].lines[1].text, "Another item");
  EXPECT_EQ(blocks[2].lines[0].raw, "- First item");

  // A cell changes in rows and lines; the table keeps its shape.
  EXPECT_EQ((*blocks[3].rows)[1][0].text, "[name]");
  ASSERT_EQ(blocks[3].lines.size(), 4u);
  EXPECT_EQ(blocks[3].lines[2].text, "[name]");
  // Only the cell's text changes; its line keeps the id it had.
  EXPECT_EQ(blocks[3].lines[2].id, 8);

  EXPECT_EQ(blocks[4].lines[1].raw, "    run_all()");
  EXPECT_EQ(blocks[4].lines[1].text, "run_all()");

  EXPECT_EQ(result[0].meta.wordCount, structure::countTreeWords(blocks));
  // The sample has 13 lines, and the paragraph went from three to one. The old metadata would
  // still say 13.
  EXPECT_EQ(result[0].meta.lineCount, 11);
  EXPECT_EQ(result[0].meta.os, "linux");
  EXPECT_EQ(result[1].blocks[1].lines.size(), 3u);  // the second part is as it was
}

TEST(PassagesTest, EmptyParagraphGetsAZeroBox) {
  CapturePart part;
  part.blocks = {block(BlockType::Paragraph, {})};
  const Passages passages = collectPassages({part});
  // A paragraph without lines still gives a passage, with id 0, so it can receive text. With no
  // line to copy from, the new one gets id 0 and an empty box.
  const auto result = applyPassages({part}, passages, {{0, "New"}});
  ASSERT_EQ(result[0].blocks[0].lines.size(), 1u);
  EXPECT_EQ(result[0].blocks[0].lines[0].box.w, 0);
  EXPECT_EQ(result[0].blocks[0].lines[0].id, 0);
}

TEST(PassagesTest, BatchesByWordsAndCount) {
  // Builds one paragraph for each number, holding that many one-letter words, so the word counts
  // are exact.
  auto passages_of = [](const std::vector<int>& words) {
    Passages out;
    for (int w : words) {
      QStringList text;
      for (int i = 0; i < w; ++i) text.append("w");
      out.push_back({int(out.size()), PassageKind::Paragraph, text.join(' '), {}});
    }
    return out;
  };
  auto sizes = [](const std::vector<Passages>& batches) {
    std::vector<std::size_t> out;
    for (const auto& b : batches) out.push_back(b.size());
    return out;
  };
  // With 13 words in total, only the limit of 12 passages can cause this split.
  EXPECT_EQ(sizes(batchPassages(passages_of(std::vector<int>(13, 1)))),
            (std::vector<std::size_t>{12, 1}));
  // The 300 words fit with neither neighbour, so three batches result and the long passage stays
  // whole.
  EXPECT_EQ(sizes(batchPassages(passages_of({10, 300, 10}))), (std::vector<std::size_t>{1, 1, 1}));
  // 200 and 60 make exactly 260, which is still allowed; the last word would make 261.
  EXPECT_EQ(sizes(batchPassages(passages_of({200, 60, 1}))), (std::vector<std::size_t>{2, 1}));
  EXPECT_TRUE(batchPassages({}).empty());
}

TEST(PassagesTest, FormatCollapsesWhitespaceWithoutTrimming) {
  // Id 7 in second place shows that the printed number is the passage's own id, not its position
  // in the batch. The indentation and the final line feed each shrink to one space.
  const Passages batch = {{0, PassageKind::Paragraph, "Ask\tTom  Reed.", {}},
                          {7, PassageKind::Code, "    run()\n", {}}};
  EXPECT_EQ(formatPassages(batch), "[0] Ask Tom Reed.\n[7]  run() ");
}

}  // namespace
}  // namespace vantu::cleaners
