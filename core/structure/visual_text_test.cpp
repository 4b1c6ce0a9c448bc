#include "core/structure/visual_text.h"

#include <gtest/gtest.h>

#include "core/structure/qstring_printer.h"

#include "core/structure/renderers.h"
#include "core/structure/text_utils.h"

namespace vantu::structure {
namespace {

constexpr double kChar = 0.0625;  // exact in binary, so column arithmetic is exact

// A line at x whose box is `chars` characters of kChar wide (its own length by default), on the
// given row of the screen; each line without a row stands on a row of its own, below the others.
BlockLine at(const QString& raw, double x, int chars = -1, int row = -1) {
  static int rows = 100;
  const QString text = normaliseText(raw);
  const double y = 0.03 * (row < 0 ? rows++ : row);
  return BlockLine{0, text, trim_end(raw),
                   Box{x, y, kChar * (chars < 0 ? text.size() : chars), 0.02}};
}

Block block(BlockType type, std::vector<BlockLine> lines) {
  Block out;
  out.type = type;
  out.lines = std::move(lines);
  return out;
}

Block table(const std::vector<QStringList>& rows) {
  Block out;
  out.type = BlockType::Table;
  out.rows.emplace();
  for (const auto& row : rows) {
    out.rows->emplace_back();
    for (const auto& text : row) {
      out.lines.push_back(at(text, 0.5));
      out.rows->back().push_back(out.lines.back());
    }
  }
  return out;
}

QString visual(const BlockTree& tree) { return renderTree(tree, Format::Visual).text; }

QString spaces(int n) { return QString(n, u' '); }

QString rule(QChar left, QChar junction, QChar right, std::initializer_list<int> widths) {
  QString out(left);
  bool first = true;
  for (int width : widths) {
    if (!first) out += junction;
    first = false;
    out += QString(width + 2, u'\u2500');
  }
  return out + right;
}

TEST(VisualText, PlacesLinesByTheirBoxes) {
  const BlockTree tree = {
      block(BlockType::Heading, {at("Title", 0)}),
      block(BlockType::Paragraph, {at("indented", 0.15625), at("less", 0.09375)}),  // 2.5, 1.5
      block(BlockType::List, {at(QString::fromUtf16(u"\u2022 one"), 0.0625), at("3. two", 0.0625)}),
      block(BlockType::Paragraph, {at("edge", 10), at("", 0.5)}),
      block(BlockType::Code, {at("def f():", 0), at("    return 1", 0.125)}),
  };
  EXPECT_EQ(visual(tree), QString("Title\n\n") + "   indented\n  less\n\n" +
                              QString::fromUtf16(u" \u2022 one\n 3. two\n\n") + spaces(96) +
                              "edge\n\n\n" + "def f():\n  return 1");
}

TEST(VisualText, CodeLinesHoldingLineBreaksKeepTheirOwnPlace) {
  // Each piece of a recognised line stays at that line's position; the next line keeps its own.
  BlockLine first = at("x = 1", 0);
  first.raw = "x = 1\n    y = 2";
  const BlockTree tree = {block(BlockType::Code, {first, at("z = 3", 0.125)})};
  EXPECT_EQ(visual(tree), "x = 1\ny = 2\n  z = 3");
}

TEST(VisualText, CharacterWidthIsTheMedianOfLineWidths) {
  // Per-character widths 0.125 and 0.0625: the median of two is their mean, 0.09375, so an x of
  // 0.28125 is 3 columns in (it would be 2 or 5 with either width alone).
  const BlockTree tree = {block(BlockType::Paragraph, {at("ab", 0, 4), at("abcd", 0.28125)})};
  EXPECT_EQ(visual(tree), "ab\n   abcd");
  // Lines without text give no width; the fallback is 0.01 per character.
  const BlockTree empty = {block(BlockType::Paragraph, {at("", 0), at("", 0.05)})};
  EXPECT_EQ(visual(empty), "\n");
}

TEST(VisualText, WrapsAtTheGridAndKeepsSegmentsInside) {
  QStringList words;
  for (int i = 0; i < 25; ++i) words.append("abcd");
  const QString text = words.join(' ');  // 124 columns: 99 on the first line, 24 on the second
  const BlockTree tree = {block(BlockType::Paragraph, {at(text, 0.625), at("x", 0)})};
  EXPECT_EQ(visual(tree), spaces(1) + words.mid(0, 20).join(' ') + "\n" + spaces(10) +
                              words.mid(20).join(' ') + "\nx");

  EXPECT_EQ(wrap_text(QString(250, u'x'), 100),
            QStringList({QString(100, u'x'), QString(100, u'x'), QString(50, u'x')}));
  EXPECT_EQ(wrap_text("ab  cd efgh", 5), QStringList({"ab cd", "efgh"}));
  EXPECT_EQ(wrap_text("ab toolongword", 5), QStringList({"ab", "toolo", "ngwor", "d"}));
  EXPECT_EQ(wrap_text("   ", 5), QStringList({""}));
  // A cut never separates the halves of a character outside the Basic Multilingual Plane.
  const QString emoji = QString::fromUtf16(u"\U0001F600");
  EXPECT_EQ(wrap_text(QString(99, u'a') + emoji + "b", 100),
            QStringList({QString(99, u'a'), emoji + "b"}));
  EXPECT_EQ(wrap_text(emoji + emoji, 1), QStringList({emoji, emoji}));
}

TEST(VisualText, DrawsTheCellsOfOneRowOnOneLine) {
  // A listing's row came as three cells side by side; the next row as two. Each row is one line,
  // its cells at their columns; a cell that would overlap the one before keeps a blank after it.
  const BlockTree tree = {
      block(BlockType::Paragraph,
            {at("drwxr-xr-x", 0, -1, 1), at("anna", 0.75, -1, 1), at("config", 1.25, -1, 1),
             at("-rw-r--r--", 0, -1, 2), at("anna", 0.6875, -1, 2), at("notes", 0, -1, 3)})};
  EXPECT_EQ(visual(tree), "drwxr-xr-x  anna    config\n-rw-r--r-- anna\nnotes");
  // A row too wide for the grid falls back to one line per cell.
  const BlockTree wide = {block(
      BlockType::Paragraph, {at(QString(60, u'a'), 0, -1, 1), at(QString(50, u'b'), 3.75, -1, 1)})};
  EXPECT_EQ(visual(wide), QString(60, u'a') + "\n" + spaces(50) + QString(50, u'b'));
}

TEST(VisualText, BoxTables) {
  const BlockTree tree = {table({{"Name", "Owner"}, {"Docs"}}),
                          block(BlockType::Paragraph, {at("after", 0)})};
  EXPECT_EQ(visual(tree), QString::fromUtf16(u"┌──────┬───────┐\n"
                                             u"│ Name │ Owner │\n"
                                             u"├──────┼───────┤\n"
                                             u"│ Docs │       │\n"
                                             u"└──────┴───────┘\n\n"
                                             u"after"));

  // Widths 45, 45 and 9 against a budget of 90: the widest, leftmost first, lose one at a time.
  const QString a(45, u'a');
  const QStringList shrunk =
      visual({table({{a, QString(45, u'b'), QString(9, u'c')}})}).split('\n');
  ASSERT_EQ(shrunk.size(), 4);
  EXPECT_EQ(shrunk[0], rule(u'┌', u'┬', u'┐', {40, 41, 9}));
  EXPECT_EQ(shrunk[1],
            "│ " + QString(40, u'a') + " │ " + QString(41, u'b') + " │ " + QString(9, u'c') + " │");
  EXPECT_EQ(shrunk[2], "│ aaaaa" + spaces(36) + "│ bbbb" + spaces(38) + "│" + spaces(11) + "│");
  EXPECT_EQ(shrunk[3], rule(u'└', u'┴', u'┘', {40, 41, 9}));

  // 25 columns leave a budget of 24: every column ends 1 wide and the table passes column 100.
  const QStringList wide = visual({table({QStringList(25, "abc")})}).split('\n');
  ASSERT_EQ(wide.size(), 5);
  EXPECT_EQ(wide[0].size(), 101);
  EXPECT_EQ(wide[1], "│" + QStringList(25, " a ").join(u'│') + "│");
  EXPECT_EQ(wide[3], "│" + QStringList(25, " c ").join(u'│') + "│");

  // Widths count UTF-16 code units: the emoji takes two columns.
  EXPECT_EQ(visual({table({{QString::fromUtf16(u"\U0001F600"), "x"}, {"ab", "y"}})}),
            QString::fromUtf16(u"┌────┬───┐\n│ \U0001F600 │ x │\n├────┼───┤\n│ ab │ y │\n"
                               u"└────┴───┘"));
  EXPECT_EQ(visual({table({})}), "");
}

}  // namespace
}  // namespace vantu::structure
