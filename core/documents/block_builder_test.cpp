/*
 * Checks the ids, texts and boxes that BlockBuilder makes, the lines of layoutTextLines, and the
 * median their heights depend on. Each builder test makes its own BlockBuilder, so ids start at 0
 * and y at one line step.
 */
#include "core/documents/block_builder.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

namespace vantu::documents {
namespace {

TEST(BlockBuilder, LinesAdvanceAndIndentInFourColumnSteps) {
  BlockBuilder builder;
  const auto first = builder.line("  Hello   world  ", 0);
  const auto second = builder.line("x", 2);
  EXPECT_EQ(first.id, 0);
  EXPECT_EQ(first.text, "Hello world");
  EXPECT_EQ(first.raw, "  Hello   world");
  EXPECT_DOUBLE_EQ(first.box.x, 0.02);
  EXPECT_DOUBLE_EQ(first.box.y, 0.001);
  // The width follows the 11 characters of the normalised text, not the 15 of raw.
  EXPECT_DOUBLE_EQ(first.box.w, 0.006 * 11);
  EXPECT_DOUBLE_EQ(first.box.h, 0.01);
  EXPECT_EQ(second.id, 1);
  EXPECT_DOUBLE_EQ(second.box.y, 0.002);
  // Four columns of 0.006 per level, so the visual rendering indents levels 4 apart.
  EXPECT_DOUBLE_EQ(second.box.x - first.box.x, 2 * 4 * 0.006);
  EXPECT_DOUBLE_EQ(builder.line("").box.w, 0.006);
}

TEST(BlockBuilder, CodeKeepsItsIndentationColumnForColumn) {
  BlockBuilder builder;
  const auto line = builder.code("\t  return x;  ");
  EXPECT_EQ(line.raw, "\t  return x;");
  EXPECT_EQ(line.text, "return x;");
  // Six columns: 4 for the tab and 1 for each of the two spaces.
  EXPECT_DOUBLE_EQ(line.box.x, 0.02 + 0.006 * 6);
}

TEST(BlockBuilder, TablesArePaddedAndFlattened) {
  BlockBuilder builder;
  const auto table = builder.table({{"a", "b", "c"}, {"d"}});
  ASSERT_TRUE(table.rows.has_value());
  ASSERT_EQ(table.rows->size(), 2u);
  EXPECT_EQ(table.rows->at(1).size(), 3u);
  EXPECT_EQ(table.rows->at(1).at(2).text, "");
  ASSERT_EQ(table.lines.size(), 6u);
  // Index 3 is the first cell of the second row, after the three of the first. Equal ids show that
  // the flat list repeats the cells and makes no new lines.
  EXPECT_EQ(table.lines[3].id, table.rows->at(1).at(0).id);
}

TEST(LayoutTextLines, GapsIndentsAndRelativeHeights) {
  const auto lines = layoutTextLines({{"Title", 0, 2.0, false},
                                      {"Body", 1, std::nullopt, true},
                                      {QString(200, 'x'), 0, 1.0, false}});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(lines[0].box.y, 1);
  // The gap before this entry adds 2 to the first line's 1, and the next entry adds 1 again.
  EXPECT_DOUBLE_EQ(lines[1].box.y, 3);
  EXPECT_DOUBLE_EQ(lines[2].box.y, 4);
  EXPECT_DOUBLE_EQ(lines[1].box.x, 0.04);
  // The sizes 2, 1 (missing) and 1 have the median 1.
  EXPECT_DOUBLE_EQ(lines[0].box.h, 0.024);
  EXPECT_DOUBLE_EQ(lines[1].box.h, 0.012);
  // 200 characters would be 1.2 wide, so the cap applies.
  EXPECT_DOUBLE_EQ(lines[2].box.w, 0.96);
  EXPECT_FALSE(lines[0].confidence.has_value());
}

TEST(Median, OddEvenAndEmpty) {
  EXPECT_DOUBLE_EQ(median({3, 1, 2}), 2);
  // The mean of the two middle values, 2 and 3.
  EXPECT_DOUBLE_EQ(median({4, 1, 3, 2}), 2.5);
  EXPECT_DOUBLE_EQ(median({}), 0);
}

}  // namespace
}  // namespace vantu::documents
