/*
 * Builds small block trees by hand and checks the exact strings that renderTree and renderParts
 * return for them. The helpers make one block at a time, and a table of cases runs each block
 * through the plain, Markdown and rich formats. A second test covers what a one-block tree can't
 * show: the separators between blocks and between parts.
 */
#include "core/structure/renderers.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

#include "core/structure/text_utils.h"

namespace vantu::structure {
namespace {

// Ids count up from 0 in the order of the texts. Each line carries two forms: the normalised text,
// and a raw form that loses only its trailing whitespace. Code blocks are rendered from the raw
// form, so "  go_on();  " keeps its two leading spaces there.
Block block(BlockType type, const QStringList& texts) {
  Block out;
  out.type = type;
  std::int64_t id = 0;
  for (const auto& text : texts)
    out.lines.push_back({id++, normaliseText(text), trim_end(text), {}});
  return out;
}

// Takes the block by value and returns the changed copy, so calls can be nested around block().
// Without this call the level stays at its default, which the first case expects to come out as a
// second-level heading.
Block with_level(Block b, int level) {
  b.level = level;
  return b;
}

Block with_ordered(Block b, bool ordered) {
  b.ordered = ordered;
  return b;
}

// A table whose rows have the given numbers of cells, taken from the lines in order.
Block table(const QStringList& texts, std::initializer_list<int> row_sizes) {
  // All cells first become ordinary lines of the block; the rows below are copies of them, so the
  // block holds each cell in both places.
  Block b = block(BlockType::Table, texts);
  // The rows are optional and must be created before they are filled.
  b.rows.emplace();
  std::size_t next = 0;
  for (int size : row_sizes) {
    b.rows->emplace_back(b.lines.begin() + next, b.lines.begin() + next + size);
    next += size;
  }
  return b;
}

// One block with its expected result in each format. `plain` is also the expected text of the rich
// rendering.
struct Case {
  const char* name;
  Block block;
  QString plain;
  QString markdown;
  QString html;
};

TEST(Renderers, EachBlockTypeInPlainMarkdownAndHtml) {
  // Some expectations follow from a rule rather than from the input alone. List markers are
  // dropped and written anew, so "3." and "4." become "1." and "2.". A code fence is one backtick
  // longer than the run of three inside the code. A short table row is filled up with empty cells
  // to the widest row. One to six hashes before a space need a backslash in Markdown, while seven
  // can't open a heading and stay as they are.
  const Case cases[] = {
      {"heading without level", block(BlockType::Heading, {"Meeting", "notes"}), "Meeting notes",
       "## Meeting notes", "<h2>Meeting notes</h2>"},
      {"heading level 3", with_level(block(BlockType::Heading, {"Next <steps>"}), 3),
       "Next <steps>", "### Next \\<steps\\>", "<h3>Next &lt;steps&gt;</h3>"},
      {"renumbered ordered list",
       with_ordered(block(BlockType::List, {"3. first", "4. second"}), true), "1. first\n2. second",
       "1. first\n2. second", "<ol><li>first</li><li>second</li></ol>"},
      {"bullets of any kind", block(BlockType::List, {"\u2022 a_b", "\u25E6 c", "plain"}),
       "- a_b\n- c\n- plain", "- a\\_b\n- c\n- plain",
       "<ul><li>a_b</li><li>c</li><li>plain</li></ul>"},
      {"hyphen repair", block(BlockType::Paragraph, {"ship on Fri-", "day & \"go\" it's"}),
       "ship on Friday & \"go\" it's", "ship on Friday & \"go\" it's",
       "<p>ship on Friday &amp; &quot;go&quot; it's</p>"},
      {"markdown escapes", block(BlockType::Paragraph, {"a*b_c <d> [e] `f` \\g |h"}),
       "a*b_c <d> [e] `f` \\g |h", "a\\*b\\_c \\<d\\> \\[e\\] \\`f\\` \\\\g |h",
       "<p>a*b_c &lt;d&gt; [e] `f` \\g |h</p>"},
      {"numbered paragraph", block(BlockType::Paragraph, {"1. Not a list"}), "1. Not a list",
       "\\1. Not a list", "<p>1. Not a list</p>"},
      {"paren number paragraph", block(BlockType::Paragraph, {"12) twelve"}), "12) twelve",
       "\\12) twelve", "<p>12) twelve</p>"},
      {"hash paragraph", block(BlockType::Paragraph, {"# not a heading"}), "# not a heading",
       "\\# not a heading", "<p># not a heading</p>"},
      {"six hashes", block(BlockType::Paragraph, {"###### six"}), "###### six", "\\###### six",
       "<p>###### six</p>"},
      {"seven hashes", block(BlockType::Paragraph, {"####### seven"}), "####### seven",
       "####### seven", "<p>####### seven</p>"},
      {"dash and plus", block(BlockType::Paragraph, {"+ plus"}), "+ plus", "\\+ plus",
       "<p>+ plus</p>"},
      {"no marker without space", block(BlockType::Paragraph, {"-5 degrees 1.5"}), "-5 degrees 1.5",
       "-5 degrees 1.5", "<p>-5 degrees 1.5</p>"},
      {"caption", block(BlockType::Caption, {"Figure *1*"}), "Figure *1*", "*Figure \\*1\\**",
       "<p><em>Figure *1*</em></p>"},
      {"code keeps raw text", block(BlockType::Code, {"if (a < b) {", "  go_on();  "}),
       "if (a < b) {\n  go_on();", "```\nif (a < b) {\n  go_on();\n```",
       "<pre>if (a &lt; b) {\n  go_on();</pre>"},
      {"code with a backtick run", block(BlockType::Code, {"``` x `` y"}), "``` x `` y",
       "````\n``` x `` y\n````", "<pre>``` x `` y</pre>"},
      {"ragged table", table({"a|1", "b", "c"}, {2, 1}), "a|1\tb\nc\t",
       "| a\\|1 | b |\n| --- | --- |\n| c |  |",
       "<table><thead><tr><th>a|1</th><th>b</th></tr></thead><tbody><tr><td>c</td><td></td></tr>"
       "</tbody></table>"},
      {"one-row table", table({"x", "y"}, {2}), "x\ty", "| x | y |\n| --- | --- |",
       "<table><thead><tr><th>x</th><th>y</th></tr></thead><tbody></tbody></table>"},
  };
  for (const auto& c : cases) {
    // Puts the case's name into every failure message below, since all cases share the same lines.
    SCOPED_TRACE(c.name);
    const BlockTree tree = {c.block};
    EXPECT_EQ(renderTree(tree, Format::Plain).text, c.plain);
    EXPECT_EQ(renderTree(tree, Format::Markdown).text, c.markdown);
    const RenderedText rich = renderTree(tree, Format::Rich);
    EXPECT_EQ(rich.text, c.plain);
    // `html` is optional, and an optional without a value never equals a string, so this also
    // checks that the HTML is present.
    EXPECT_EQ(rich.html, c.html);
    EXPECT_FALSE(renderTree(tree, Format::Plain).html.has_value());
  }
}

// The heading and paragraph of the first part and the single paragraph of the second give one
// boundary inside a part and one between parts.
TEST(Renderers, BlocksAndPartsAreJoined) {
  const BlockTree first = {with_level(block(BlockType::Heading, {"Title"}), 1),
                           block(BlockType::Paragraph, {"Body"})};
  const BlockTree second = {block(BlockType::Paragraph, {"More"})};
  EXPECT_EQ(renderTree(first, Format::Plain).text, "Title\n\nBody");
  // HTML blocks are separated by a single line feed, where the plain text has a blank line.
  EXPECT_EQ(renderTree(first, Format::Rich).html, "<h1>Title</h1>\n<p>Body</p>");

  const std::vector<CapturePart> parts = {{first, {}}, {second, {}}};
  const RenderedText rich = renderParts(parts, Format::Rich);
  EXPECT_EQ(rich.format, Format::Rich);
  EXPECT_EQ(rich.text, "Title\n\nBody\n\nMore");
  // The HTML of two parts is joined by the same single line feed as two blocks of one part, so the
  // boundary between parts doesn't show.
  EXPECT_EQ(rich.html, "<h1>Title</h1>\n<p>Body</p>\n<p>More</p>");
  EXPECT_EQ(renderParts(parts, Format::Markdown).text, "# Title\n\nBody\n\nMore");
  EXPECT_FALSE(renderParts(parts, Format::Markdown).html.has_value());
  // Even without parts the rich format has to set the HTML, because an unset optional would fail
  // this comparison.
  EXPECT_EQ(renderParts({}, Format::Rich).html, "");
}

}  // namespace
}  // namespace vantu::structure
