/*
 * Tests the path from raw bytes through decoding to the plain text, Markdown and RTF readers,
 * mostly with short inputs written in place and a few fixture files. Block results are compared
 * through `summary`, which gives one string per block, so a case states its expected structure as
 * readable lines. Failures are checked by error code and exact message. Several inputs are very
 * deep or make false claims about length, to hold the readers to bounded work.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/documents/document_error.h"
#include "core/documents/markdown_reader.h"
#include "core/documents/plain_text_reader.h"
#include "core/documents/rtf_reader.h"
#include "core/documents/text_decoding.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/qstring_printer.h"

namespace vantu::documents {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::summary;

// Runs `read` and passes only when it throws a DocumentError with this code and message. An
// exception of another type is not caught here and reaches GoogleTest, which reports it as a
// failure.
void expect_error(const std::function<void()>& read, const std::string& code,
                  const std::string& message) {
  try {
    read();
    ADD_FAILURE() << "no error; expected " << message;
  } catch (const DocumentError& e) {
    EXPECT_EQ(e.code(), code);
    EXPECT_EQ(e.message(), message);
  }
}

// The three fixtures hold the same text in three encodings, so one expected string serves for all
// of them.
TEST(DecodeText, ByteOrderMarksUtf8AndWindows1252) {
  const QString expected = QString::fromUtf8(testing::fixture("utf8.txt"));
  EXPECT_EQ(decodeText(testing::fixture("utf8.txt")), expected);
  EXPECT_EQ(decodeText(testing::fixture("utf16.txt")), expected);
  EXPECT_EQ(decodeText(testing::fixture("windows-1252.txt")), expected);
  EXPECT_EQ(decodeText("\xEF\xBB\xBFhi"), "hi");
  // The explicit length of 6 is needed: taken as a C string, the literal would end at its first
  // zero byte.
  EXPECT_EQ(decodeText(QByteArray("\xFE\xFF\x00h\x00i", 6)), "hi");
}

// Eleven zeros in 1000 bytes give 1100 > 1000 and are refused. The first zero sits at index 0, so
// overwriting that byte leaves ten, and 1000 > 1000 is false.
TEST(DecodeText, ManyZeroBytesAreNotText) {
  QByteArray binary(1000, 'a');
  for (int i = 0; i < 11; ++i) binary[i * 90] = '\0';
  expect_error([&] { decodeText(binary); }, "unsupported", kNotTextMessage);
  binary[0] = 'a';  // ten zero bytes in a thousand: 1%, still text
  EXPECT_NO_THROW(decodeText(binary));
}

// A Markdown file of UTF-8 skips decoding; every file must read as it does through decodeText.
TEST(Markdown, AFileReadsAsItsDecodedText) {
  // The cases with a byte-order mark put a heading or front matter right behind it, because a mark
  // left in the text would keep "#" or "---" from standing at the start of its line.
  const QByteArray files[] = {
      testing::fixture("gfm.md"),
      testing::fixture("utf16.txt"),
      testing::fixture("windows-1252.txt"),
      "\xEF\xBB\xBF# Title",
      "\xEF\xBB\xBF\xEF\xBB\xBF# Two marks",
      "---\ntitle: x\n---\n# After front matter",
      "\xEF\xBB\xBF---\na: b\n---\nBody",
      "caf\xC3\xA9 \xE2\x82\xAC",
      // Not UTF-8, so read as Windows-1252: overlong, a surrogate, beyond U+10FFFF, cut short.
      "overlong \xC0\xAF",
      "surrogate \xED\xA0\x80",
      "beyond \xF4\x90\x80\x80",
      "cut \xE2\x82",
      // One zero byte in two hundred: still text.
      QByteArray(100, 'a') + QByteArray(1, '\0') + QByteArray(100, 'b'),
  };
  for (const QByteArray& bytes : files) {
    EXPECT_EQ(summary(read_markdown_file(bytes)), summary(readMarkdown(decodeText(bytes))))
        << bytes.left(40).toStdString();
  }
  QByteArray binary(1000, '\0');
  expect_error([&] { read_markdown_file(binary); }, "unsupported", kNotTextMessage);
}

// 1251 has no case of its own and goes through the "windows-N" default; its expected letter is the
// Cyrillic А, not the Latin one. 4242 names no converter, so byte 0x80 comes out as the euro sign
// of the Windows-1252 table.
TEST(RtfCodePage, DecodesTheNamedCodePages) {
  EXPECT_EQ(rtfCodePage(932)("\x82\xA0"), QString::fromUtf8("あ"));
  EXPECT_EQ(rtfCodePage(1251)("\xC0"), QString::fromUtf8("А"));
  EXPECT_EQ(rtfCodePage(65001)("\xC3\xA9"), QString::fromUtf8("é"));
  EXPECT_EQ(rtfCodePage(4242)("\x80"), QString::fromUtf8("€"));  // unknown: Windows-1252
}

// Blank lines before the first text do not count, and the three blank lines after "Title" shrink
// to one, which moves "Body line" from y 2 to y 3. A lone carriage return also ends a line.
// Indentation adds 0.01 to x per space, with the tab widened to four spaces: 0.02 + 4 * 0.01 =
// 0.06. Trailing spaces are dropped.
TEST(PlainText, GapsIndentsAndBoxes) {
  const auto pages = readPlainText("\n\nTitle\r\n\n\n\nBody line\r  indented\n\tTabbed  \n");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].label, "Document");
  const auto& lines = pages[0].segments.at(0).lines;
  ASSERT_EQ(lines.size(), 4u);
  struct Expected {
    QString text;
    double x;
    double y;
  };
  const Expected expected[] = {
      {"Title", 0.02, 1}, {"Body line", 0.02, 3}, {"  indented", 0.04, 4}, {"    Tabbed", 0.06, 5}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].id, std::int64_t(i));
    EXPECT_EQ(lines[i].text, expected[i].text);
    EXPECT_DOUBLE_EQ(lines[i].box.x, expected[i].x);
    EXPECT_DOUBLE_EQ(lines[i].box.y, expected[i].y);
    EXPECT_DOUBLE_EQ(lines[i].box.h, 0.012);
  }
  expect_error([] { readPlainText(" \n\t\n"); }, "no_text", "This file has no text in it.");
}

// `name` becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. `expected` has one summary string per block, in document order.
struct MarkdownCase {
  const char* name;
  QString text;
  QStringList expected;
};

class Markdown : public ::testing::TestWithParam<MarkdownCase> {};

TEST_P(Markdown, Blocks) {
  EXPECT_THAT(summary(readMarkdown(GetParam().text)), ElementsAreArray(GetParam().expected));
}

// The expectations fix some less obvious rules: a level 5 heading is reported as level 3, a short
// table row is filled with an empty cell, and a web link shows its address in parentheses unless
// its text already is that address. In list summaries, each ">" stands for one level of nesting.
INSTANTIATE_TEST_SUITE_P(
    Cases, Markdown,
    ::testing::Values(
        MarkdownCase{"front_matter_and_deep_heading",
                     "---\r\ntitle: x\r\n---\r\n##### Deep\n\nText *with* `code`\nwrapped",
                     {"heading 3: Deep", "paragraph: Text with code wrapped"}},
        MarkdownCase{
            "links_images_and_tasks",
            "- [x] Done [site](https://a.example) and [https://b.example](https://b.example)\n"
            "- ![logo](i.png) <span>x</span> &amp; [rel](docs/a.md)",
            {"list unordered: Done site (https://a.example) and https://b.example | logo x "
             "& rel"}},
        MarkdownCase{"nested_list_joins_the_outer_one",
                     "1. One\n   - Inner\n     1. Deeper\n2. Two",
                     {"list ordered: One | >Inner | >>Deeper | Two"}},
        MarkdownCase{
            "quote_table_code_and_html",
            "> Quoted\n\n| A | B |\n|---|---|\n| 1 |\n\n```\n  x\ny\n```\n\n"
            "<div><!-- hidden -->Shown &lt;ok&gt;</div>\n\n---\n",
            {"paragraph: Quoted", "table: A, B / 1, ", "code:   x\ny", "paragraph: Shown <ok>"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A reader that recursed once per level could exhaust the stack here. The 2000 items, each
// indented two spaces more than the last, must end up as lines of a single list block.
TEST(Markdown, DeepNestingCostsNoStack) {
  QString quotes = QString(100000, '>') + " deep";
  EXPECT_THAT(summary(readMarkdown(quotes)), ElementsAre("paragraph: deep"));
  QString list;
  for (int i = 0; i < 2000; ++i) list += QString(i * 2, ' ') + "- item\n";
  EXPECT_EQ(readMarkdown(list).at(0).segments.at(0).blocks.at(0).lines.size(), 2000u);
}

// The space after \ansicpg1252 ends that control word, so `body` may begin with plain text without
// changing the number.
QString rtf(const QString& body) { return "{\\rtf1\\ansi\\ansicpg1252 " + body + "}"; }

TEST(Rtf, HeadingsListsTablesAndBodyKeepTheirPlaces) {
  const QString text =
      rtf("{\\fonttbl{\\f0 Times;}}{\\info{\\title Hidden}}{\\header Head}"
          "\\pard\\outlinelevel0 Chapter\\par"
          "\\pard Body {\\b one}\\line two\\par"
          "\\pard\\ls1{\\listtext 1.\\tab}First\\par{\\listtext 2.\\tab}Second\\par"
          "{\\listtext \\u8226\\'95\\tab}Dot\\par"
          "\\pard\\intbl A\\cell B\\cell\\row\\intbl C\\cell D\\cell\\row"
          "\\pard After {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}\\par");
  EXPECT_THAT(summary(readRtf(text)),
              ElementsAre("heading 1: Chapter", "lines text: Body one | two",
                          "list ordered: First | Second", "list unordered: Dot",
                          "table: A, B / C, D", "lines text: After shown"));
}

// Only the ratio of the heights is checked: size contributes 28 / 24 and boldness 1.15, about
// 1.342 together.
TEST(Rtf, BoldLargerParagraphGetsATallerLine) {
  const QString text = rtf("\\pard\\fs24 Body text\\par\\pard{\\b\\fs28 Big bold}\\par");
  const auto lines = readRtf(text).at(0).segments.at(0).lines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[1].box.h / lines[0].box.h, 1.15 * 28 / 24, 1e-9);
}

TEST(Rtf, EscapesAndCodePages) {
  ReadingBudget budget;
  // An escaped zero byte and \u0 are no text: search would stop at them.
  const auto records = parseRtf(
      "{\\rtf1\\ansi\\ansicpg932 \\uc1\\u233\\'e9 \\'82\\'a0\\'82\\'a2 a\\~b\\_c \\{x\\} "
      "\\emdash\\'zz n\\'00u\\u0?l}",
      budget);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].paragraph->text, QString::fromUtf8("é あい a b-c {x} — nul"));
}

// The \bin length is 2^31, one more than a signed 32-bit integer holds. The data it claims
// swallows the word "text", which is why the result is "no_text".
TEST(Rtf, HostileInputEndsInBoundedTime) {
  const QString deep = "{\\rtf1 " + QString(100000, '{') + "deep" + QString(100000, '}') + "}";
  EXPECT_THAT(summary(readRtf(deep)), ElementsAre("lines text: deep"));
  // A \bin claiming 2 GB of binary data: the claim is cut at the end of the text.
  expect_error([] { readRtf("{\\rtf1 \\bin2147483648 text}"); }, "no_text",
               "This file has no text in it.");
  // The three bytes of data are the braces "{}}", so the final brace closes the inner group and
  // the outer one is still open when the text ends.
  EXPECT_THAT(summary(readRtf("{\\rtf1 a{\\bin3 {}}b}")), ElementsAre("lines text: ab"));
  expect_error([] { readRtf("plain"); }, "damaged",
               "This RTF file does not start the way RTF does.");
}

// The bytes are decoded as Windows-1252 first because readRtf expects one character per byte.
// "Times" would appear only if font names leaked into the text.
TEST(Rtf, FilesFromRealWriters) {
  for (const char* name : {"libreoffice.rtf", "pandoc.rtf"}) {
    SCOPED_TRACE(name);
    const std::string all =
        summary(readRtf(decode_windows_1252(testing::fixture(name)))).join('\n').toStdString();
    EXPECT_THAT(all, ::testing::HasSubstr("heading 1: Quarterly report"));
    EXPECT_THAT(all, ::testing::HasSubstr("heading 2: Highlights"));
    EXPECT_THAT(all, ::testing::HasSubstr("North"));
    EXPECT_THAT(all, ::testing::Not(::testing::HasSubstr("Times")));
  }
}

}  // namespace
}  // namespace vantu::documents
