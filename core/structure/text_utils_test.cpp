/*
 * Pins the behaviour of the shared text helpers, partly with literal results and partly by holding
 * one helper against another: splitWords is the measure for normaliseText and countWords, while
 * joinLines and stripListMarker are the measure for countTreeWords. Two local builders turn plain
 * strings into the lines and blocks that the tree functions take. The tests share no state, so
 * their order does not matter.
 */
#include "core/structure/text_utils.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

namespace vantu::structure {
namespace {

// The text is normalised while the raw form loses only its trailing whitespace: "    y();\t" gives
// the text "y();" and the raw "    y();". The id is 0 throughout, so lines cannot be told apart by
// it.
BlockLine line(const QString& text) {
  return BlockLine{0, normaliseText(text), trim_end(text), {}};
}

// Sets type and lines only. A test that needs rows assigns them afterwards from the finished
// lines.
Block block(BlockType type, const QStringList& texts) {
  Block out;
  out.type = type;
  for (const auto& text : texts) out.lines.push_back(line(text));
  return out;
}

TEST(TextUtils, NormaliseAndSplitUseTheUnicodeWhitespaceSet) {
  const QString text = QString::fromUtf16(u"\uFEFF  Fri-\tday,\u2028\u00A0the  3rd\u3000");
  // The hyphen stays and "Fri-" and "day," remain two words, because the repair belongs to
  // joinLines. The leading U+FEFF is dropped as whitespace.
  EXPECT_EQ(normaliseText(text), "Fri- day, the 3rd");
  EXPECT_EQ(splitWords(text), QStringList({"Fri-", "day,", "the", "3rd"}));
  EXPECT_EQ(countWords(text), 4);
  // Nothing but whitespace gives an empty list, not a list holding one empty word.
  EXPECT_EQ(splitWords(QString::fromUtf16(u" \u2029\t")), QStringList());
  EXPECT_EQ(countWords(u""), 0);
  EXPECT_EQ(trim_end(QString::fromUtf16(u"  indented\t\u00A0 ")), "  indented");
}

// Long text is read several characters at a time: whitespace counts wherever it falls.
TEST(TextUtils, NormaliseAndCountWordsSeeWhitespaceAtEveryPositionOfALongText) {
  const QString base = "The quick brown fox jumps over the lazy dog, again and again.";
  const QString inserts[] = {" ",
                             "  ",
                             "\t",
                             QString::fromUtf16(u"\u00A0"),
                             "\r\n",
                             "\x01",
                             QString::fromUtf16(u" \u3000"),
                             QString::fromUtf16(u"\u00E9"),
                             QString::fromUtf16(u"\u2022")};
  for (const QString& insert : inserts) {
    // The bound includes the size, so the insert also lands after the last character: 61
    // characters give 62 positions.
    for (qsizetype at = 0; at <= base.size(); ++at) {
      const QString text = QString(base).insert(at, insert);
      EXPECT_EQ(normaliseText(text), splitWords(text).join(' '))
          << text.toStdString() << " (at " << at << ")";
      EXPECT_EQ(countWords(text), splitWords(text).size())
          << text.toStdString() << " (at " << at << ")";
    }
  }
}

TEST(TextUtils, JoinLinesRepairsOnlyLetterHyphenBeforeLowerCase) {
  const struct {
    QStringList texts;
    QString joined;
  } cases[] = {
      {{"We agreed to ship on Fri-", "day and review the results."},
       "We agreed to ship on Friday and review the results."},
      {{"Fri-", "  ", "", "day"}, "Friday"},  // empty texts between do not stop the repair
      {{"Fri-", "Day"}, "Fri- Day"},
      {{"Fri-", "3rd"}, "Fri- 3rd"},
      {{"page 2-", "day"}, "page 2- day"},
      {{"a -", "b"}, "a - b"},
      {{"x-", "\u00E9t\u00E9"}, QString::fromUtf16(u"x- \u00E9t\u00E9")},
      {{" one\t", "two  three "}, "one two three"},
      {{"", " \n "}, ""},
      {{}, ""},
  };
  // In the first case the two lines hold 6 and 5 words, yet the count must be 10, since "Fri-" and
  // "day" make one word.
  for (const auto& c : cases) {
    EXPECT_EQ(joinLines(c.texts), c.joined) << c.texts.join('|').toStdString();
    // A block's words are counted without joining its lines, to the same figure.
    EXPECT_EQ(countTreeWords({block(BlockType::Paragraph, c.texts)}), countWords(c.joined))
        << c.texts.join('|').toStdString();
  }
}

// A number counts as a marker up to three digits and a letter only when it stands alone, so "123)"
// goes while "1234." and "ab." stay. An opening bracket needs no partner: "(C. see" gives "see".
TEST(TextUtils, StripListMarker) {
  const struct {
    QString text;
    QString stripped;
  } cases[] = {
      {"- Write the changelog", "Write the changelog"},
      {QString::fromUtf16(u"\u2022\u00A0 Tag it"), "Tag it"},
      {QString::fromUtf16(u"\u2014 dash"), "dash"},
      {"* star", "star"},
      {"3. third", "third"},
      {"(12) twelve", "twelve"},
      {"123) x", "x"},
      {"b) bee", "bee"},
      {"(C. see", "see"},
      {"A. Lovelace wrote", "Lovelace wrote"},  // an initial is taken for a marker
      {"1234. year", "1234. year"},
      {"-dash", "-dash"},
      {"1.5 litres", "1.5 litres"},
      {"ab. cd", "ab. cd"},
      {"-", "-"},
      {"- ", "- "},
      {"7. ", "7. "},
      {" - leading space", " - leading space"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stripListMarker(c.text), c.stripped) << c.text.toStdString();
    const Block list = block(BlockType::List, {c.text});
    // The expected count starts from the line's text, not from c.text, because block() normalises
    // first: " - leading space" becomes "- leading space" and counts 2 words, whereas the
    // unnormalised text would keep its dash and count 3.
    EXPECT_EQ(countTreeWords({list}), countWords(stripListMarker(list.lines[0].text)))
        << c.text.toStdString();
  }
}

TEST(TextUtils, ListTableAndCodeViews) {
  const Block list = block(BlockType::List, {"3. first item that", "wraps", "4. second"});
  EXPECT_EQ(listItems(list), QStringList({"first item that", "wraps", "second"}));

  const Block code = block(BlockType::Code, {"if (x) {  ", "    y();\t", "}"});
  EXPECT_EQ(codeText(code), "if (x) {\n    y();\n}");

  Block table = block(BlockType::Table, {"a", "b", "c", "d", "e", "f"});
  // Six lines but no rows yet: cells come from the rows alone.
  EXPECT_TRUE(tableCells(table).empty());
  const auto& l = table.lines;
  // Row lengths are 2, 1 and 3, so padding must add one cell to the first row and two to the
  // second.
  table.rows = {{l[0], l[1]}, {l[2]}, {l[3], l[4], l[5]}};
  const TextRows padded = padRows(tableCells(table));
  EXPECT_EQ(padded, TextRows({{"a", "b", ""}, {"c", "", ""}, {"d", "e", "f"}}));
  EXPECT_TRUE(padRows({}).empty());
}

TEST(TextUtils, TreeCounts) {
  Block table = block(BlockType::Table, {"Name", "", "Docs", "Ada Lovelace"});
  const auto& l = table.lines;
  // The rows must be in place before the tree below takes its copy of the table.
  table.rows = {{l[0], l[1]}, {l[2], l[3]}};
  const BlockTree tree = {
      block(BlockType::Heading, {"Meeting notes"}),
      block(BlockType::Paragraph, {"We ship on Fri-", "day."}),  // "Friday" counts once
      block(BlockType::List, {"- Write it", "\u2022 Tag", "12. Ship"}),
      table,  // the empty cell counts no word but one line
      block(BlockType::Code, {"npm run build", "npm test"}),
  };
  // The addends follow the order of the blocks. The list gives 4 ("Write it", "Tag", "Ship")
  // without its markers, and the table gives 1 + 0 + 1 + 2.
  EXPECT_EQ(countTreeWords(tree), 2 + 4 + 4 + 4 + 5);
  // The paragraph still has 2 lines, although a word is repaired across them.
  EXPECT_EQ(countTreeLines(tree), 1 + 2 + 3 + 4 + 2);
  EXPECT_EQ(countTreeWords({}), 0);
}

}  // namespace
}  // namespace vantu::structure
