// Bullets and boxes at the start of a line, and lines cut at wide gaps.
#include "tools/ocr/text_lines.h"

#include <gtest/gtest.h>

namespace vantu_ocr {
namespace {

// A word 20 pixels tall, 15 of them above its baseline: its line's type height is 20.
Word word(const std::string& text, int x, int w, float confidence = 0.9f) {
  return {text, {x, 10, w, 20}, confidence, 25, {}};
}

std::vector<std::string> texts(const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(text_of(line));
  return out;
}

std::vector<std::string> texts(const std::vector<Cell>& cells) {
  std::vector<std::string> out;
  for (const auto& cell : cells) out.push_back(text_of(cell.words));
  return out;
}

TEST(TextLines, AppliesBulletAndBoxMarksToTheFirstWordOnly) {
  const Mark bullet{Mark::Kind::Bullet, {0, 14, 12, 12}};
  const Mark box{Mark::Kind::Box, {0, 8, 22, 22}};
  struct Case {
    const char* what;
    std::vector<TextLine> lines;
    std::vector<Mark> marks;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a bullet read as a letter",
       {{word("*", 0, 12), word("Install", 30, 80)}},
       {bullet},
       {"\u2022 Install"}},
      {"a checkbox read as a letter",
       {{word("O", 0, 22), word("Launch", 40, 70)}},
       {box},
       {"Launch"}},
      {"a line holding only a checkbox disappears",
       {{word("©", 0, 22)}, {word("Save", 0, 50)}},
       {box},
       {"Save"}},
      {"a word much wider than the mark is text",
       {{word("Older", 0, 70), word("captures", 80, 90)}},
       {box},
       {"Older captures"}},
      {"a mark elsewhere leaves the line alone",
       {{word("Keep", 0, 50), word("o", 60, 12)}},
       {{Mark::Kind::Box, {60, 10, 12, 20}}},
       {"Keep o"}},
  };
  for (const auto& c : cases) {
    std::vector<TextLine> lines = c.lines;
    apply_marks(lines, c.marks);
    EXPECT_EQ(texts(lines), c.expected) << c.what;
  }
}

TEST(TextLines, CutsLinesWhereTheGapExceedsTheTypeHeight) {
  // Words 20 pixels tall: a gap of 20 keeps them together, 21 cuts.
  const std::vector<TextLine> lines = {
      {word("Name", 0, 40), word("Size", 61, 30), word("Kind", 111, 30)},
      {word("New", 0, 30, 0.5f), word("Window", 40, 50, 1.0f), word("Ctrl+N", 200, 50, 0.75f)},
  };
  const std::vector<Cell> split = split_at_gaps(lines);
  EXPECT_EQ(texts(split), (std::vector<std::string>{"Name", "Size Kind", "New Window", "Ctrl+N"}));
  const PixelRect box = box_of(split[2]);
  EXPECT_EQ(box.x, 0);
  EXPECT_EQ(box.w, 90);
  EXPECT_EQ(box.h, 20);
  EXPECT_FLOAT_EQ(confidence_of(split[2].words), 0.75f);
  EXPECT_FLOAT_EQ(confidence_of(split[3].words), 0.75f);
}

TEST(TextLines, ALineWithoutDescendersKeepsItsBullet) {
  // A bullet, then words whose letters all stand on the baseline: their boxes are 15 pixels tall,
  // less than the gap of 18 after the bullet, and yet the type is the same size as above.
  const auto on_baseline = [](const std::string& text, int x, int w) {
    return Word{text, {x, 10, w, 15}, 0.9f, 25, {}};
  };
  const TextLine list_item = {Word{kBullet, {0, 16, 6, 6}, 0.9f, 22, {}},
                              on_baseline("Publish", 24, 60), on_baseline("the", 89, 25),
                              on_baseline("website", 119, 60)};
  EXPECT_EQ(type_height(list_item), 20);
  EXPECT_EQ(texts(split_at_gaps({list_item})),
            std::vector<std::string>{std::string(kBullet) + " Publish the website"});
}

TEST(TextLines, AFarIndentedBulletOfLowConfidenceStaysWithItsItem) {
  // The engine reads the drawn bullet as a doubtful "¢" standing 32 pixels before the item, more
  // than the line's type height: neither the icon pass nor the cut at wide gaps may take it.
  std::vector<TextLine> lines = {
      {Word{"¢", {50, 19, 8, 8}, 0.29f, 25, {}}, word("Write", 90, 70), word("the", 171, 44)}};
  apply_marks(lines, {{Mark::Kind::Bullet, {50, 19, 8, 8}}});
  drop_icons(lines);
  EXPECT_EQ(texts(split_at_gaps(lines)),
            std::vector<std::string>{std::string(kBullet) + " Write the"});
}

}  // namespace
}  // namespace vantu_ocr
