/*
 * Writes small Word bodies as XML text, packs each into a .docx with make_docx, and compares what
 * readDocx makes of it with one summary line per block. The table of cases shares one set of
 * styles and one numbering part, and each case names its styles and lists by their ids. The tests
 * after it build their own archives, for a missing or broken body and for nesting far deeper than
 * any real file. In the summaries " | " parts list items, ">" marks a nested one, ", " parts table
 * cells and " / " rows.
 */
#include "core/documents/docx_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/documents/document_error.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/qstring_printer.h"

namespace vantu::documents {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::make_docx;
using testing::summary;

// Text goes into the XML unescaped, so a caller must not pass a bare "&" or "<". Both strings are
// filled in by one arg call, so a "%1" inside the text stays as it is. The preserve attribute
// keeps spaces at either end of the text.
QString run(const QString& text, const QString& run_properties = {}) {
  return QString("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>").arg(run_properties, text);
}

// Without a style the pStyle element is left out altogether, so the paragraph names no style.
// Empty text still makes a run, which is how the cases write a blank paragraph.
QString p(const QString& text, const QString& style = {}, const QString& properties = {}) {
  const QString style_element =
      style.isEmpty() ? "" : QString("<w:pStyle w:val=\"%1\"/>").arg(style);
  return QString("<w:p><w:pPr>%1%2</w:pPr>%3</w:p>").arg(style_element, properties, run(text));
}

// The level fills %1 and the list id %2, the reverse of the parameter order: list_p("Sub", 5, 1)
// is level 1 of list 5. Levels count from 0.
QString list_p(const QString& text, int num_id, int level) {
  return p(text, {},
           QString("<w:numPr><w:ilvl w:val=\"%1\"/><w:numId w:val=\"%2\"/></w:numPr>")
               .arg(level)
               .arg(num_id));
}

// Paragraphs and basedOn refer to the id, not the name, and the two may differ, as in "SourceCode"
// and "Source Code".
QString style(const QString& id, const QString& name, const QString& inner = {}) {
  return QString(
             "<w:style w:type=\"paragraph\" w:styleId=\"%1\"><w:name w:val=\"%2\"/>%3</w:style>")
      .arg(id, name, inner);
}

// Outline levels count from 0, so Heading2 holds 1 and Heading5 holds 4; the cases expect level 5
// to come out as heading 3. Chapter has no outline level and must get it from Heading2 through
// basedOn, while Fancy finds none on its way through Plain and stays a paragraph. LoopA and LoopB
// are based on each other, so following basedOn has to end by itself.
const QString kStyles =
    style("Title", "Title") + style("Subtitle", "Subtitle") +
    style("Heading2", "heading 2", "<w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr>") +
    style("Heading5", "heading 5", "<w:pPr><w:outlineLvl w:val=\"4\"/></w:pPr>") +
    style("Chapter", "Chapter", "<w:basedOn w:val=\"Heading2\"/>") + style("Plain", "Plain") +
    style("Fancy", "Fancy", "<w:basedOn w:val=\"Plain\"/>") + style("SourceCode", "Source Code") +
    style("Caption", "caption") +
    style("Typewriter", "Typewriter", "<w:rPr><w:rFonts w:ascii=\"Courier New\"/></w:rPr>") +
    style("LoopA", "Loop A", "<w:basedOn w:val=\"LoopB\"/>") +
    style("LoopB", "Loop B", "<w:basedOn w:val=\"LoopA\"/>");

// A paragraph's numId leads to a w:num, that to an abstractNum, and its level to a format. List 5
// is thus decimal with letters one level down, and list 6 is bulleted; the ids differ from the
// abstract ones so that a mix-up shows.
const QString kNumbering =
    "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl>"
    "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"lowerLetter\"/></w:lvl></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl>"
    "</w:abstractNum>"
    "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"1\"/></w:num>"
    "<w:num w:numId=\"6\"><w:abstractNumId w:val=\"2\"/></w:num>";

struct Case {
  // Becomes the end of the test's name, so it must be unique here and hold only letters, digits
  // and underscores.
  const char* name;
  QString body;
  QStringList expected;
};

class DocxRules : public ::testing::TestWithParam<Case> {};

// The whole list is compared in order, so a surplus block fails a case just as a lost one does.
TEST_P(DocxRules, ReadsTheFileOwnStructure) {
  const Case& c = GetParam();
  EXPECT_THAT(summary(readDocx(make_docx(c.body, kStyles, kNumbering))),
              ElementsAreArray(c.expected));
}

// Sets the font on the run itself, where the Typewriter style sets it for a whole paragraph.
const QString kMonoRun = "<w:rPr><w:rFonts w:ascii=\"Menlo\"/></w:rPr>";

// A list goes on while its numId stays the same, whatever the level; another numId or a blank
// paragraph ends it, which is why "Again" stands apart from "Dot". Neighbouring code paragraphs
// join into one block until a blank one. In the table, "Wide" spans three columns and leaves two
// empty cells, the continued merge gives an empty cell in place of "hidden", and the row with no
// text is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocxRules,
    ::testing::Values(
        Case{"headings_by_style_name",
             p("Report", "Title") + p("Sub", "Subtitle") + p("Two", "Heading2") +
                 p("Five", "Heading5"),
             {"heading 1: Report", "heading 2: Sub", "heading 2: Two", "heading 3: Five"}},
        Case{"heading_by_inherited_outline_and_own_outline",
             p("Inherited", "Chapter") + p("Own", {}, "<w:outlineLvl w:val=\"4\"/>") +
                 p("Body", "Fancy"),
             {"heading 2: Inherited", "heading 3: Own", "paragraph: Body"}},
        Case{"circular_styles_end", p("Loop", "LoopA"), {"paragraph: Loop"}},
        Case{"lists_by_numbering",
             list_p("One", 5, 0) + list_p("Sub", 5, 1) + list_p("Two", 5, 0) + list_p("Dot", 6, 0) +
                 p("") + list_p("Again", 6, 0),
             {"list ordered: One | >Sub | Two", "list unordered: Dot", "list unordered: Again"}},
        Case{"code_by_style_and_font_keeps_tabs_and_breaks",
             p("def f():", "SourceCode") + "<w:p><w:r>" + kMonoRun +
                 "<w:t>\treturn 1</w:t><w:br/><w:t>done</w:t></w:r></w:p>" + p("") +
                 p("x = 1", "Typewriter") + p("After"),
             {"code: def f():\n\treturn 1\ndone", "code: x = 1", "paragraph: After"}},
        Case{"caption_and_text_box_after_its_anchor",
             p("Figure 1: Sales", "Caption") +
                 "<w:p><w:r><w:t>Anchor</w:t></w:r><w:r><w:pict><w:txbxContent>" + p("Boxed") +
                 "</w:txbxContent></w:pict></w:r></w:p>",
             {"caption: Figure 1: Sales", "paragraph: Anchor", "paragraph: Boxed"}},
        Case{"tracked_changes_keep_insertions_only",
             "<w:p><w:r><w:t>Kept </w:t></w:r><w:del><w:r><w:delText>gone</w:delText></w:r>"
             "</w:del><w:ins><w:r><w:t>added</w:t></w:r></w:ins></w:p>",
             {"paragraph: Kept added"}},
        Case{"table_spans_merges_and_empty_rows",
             "<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"3\"/></w:tcPr>" + p("Wide") +
                 "</w:tc></w:tr><w:tr><w:tc><w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr>" +
                 p("Top") + "</w:tc><w:tc>" + p("b") + "</w:tc><w:tc>" + p("c") +
                 "</w:tc></w:tr><w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr>" + p("hidden") +
                 "</w:tc><w:tc>" + p("e") + "</w:tc><w:tc>" + p("f") +
                 "</w:tc></w:tr><w:tr><w:tc>" + p("") + "</w:tc></w:tr></w:tbl>",
             {"table: Wide, ,  / Top, b, c / , e, f"}},
        Case{"content_controls_are_entered",
             "<w:sdt><w:sdtPr/><w:sdtContent>" + p("Inside") + "</w:sdtContent></w:sdt>",
             {"paragraph: Inside"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocxReader, MissingBodyIsDamaged) {
  const QByteArray no_body = testing::make_zip({{"word/styles.xml", "<w:styles/>"}});
  const QByteArray bodiless = testing::make_zip(
      {{"word/document.xml", QByteArray("<w:document ") + testing::kWordNamespaces + "/>"}});
  // One archive lacks the document part, the other has it with nothing inside its root element;
  // both must give the same error.
  for (const QByteArray& bytes : {no_body, bodiless}) {
    try {
      readDocx(bytes);
      FAIL() << "read a file without body";
    } catch (const DocumentError& e) {
      EXPECT_EQ(e.code(), "damaged");
      EXPECT_EQ(e.message(), "This Word file has no document body.");
    }
  }
}

TEST(DocxReader, BodyThatIsNotXmlNamesThePart) {
  // The elements are never closed, so the part exists but cannot be parsed, which is told apart
  // from a missing body.
  const QByteArray bytes = testing::make_zip({{"word/document.xml", "<w:document><w:body>"}});
  try {
    readDocx(bytes);
    FAIL();
  } catch (const DocumentError& e) {
    EXPECT_EQ(e.message(), "This file looks damaged: the document body is not readable XML.");
  }
}

TEST(DocxReader, DeeplyNestedXmlIsReadWithoutRecursion) {
  QString nested;
  // Two elements a round put the paragraph 200,000 levels down, where a call per level would be
  // likely to exhaust the stack.
  for (int i = 0; i < 100000; ++i) nested += "<w:sdt><w:sdtContent>";
  nested += p("Deep");
  for (int i = 0; i < 100000; ++i) nested += "</w:sdtContent></w:sdt>";
  EXPECT_THAT(summary(readDocx(make_docx(nested))), ElementsAre("paragraph: Deep"));
}

// A run's font is the first rFonts below its properties, or below the run when it has none: runs
// nested in runs share the innermost one, found in one walk however deep they nest.
TEST(DocxReader, NestedRunsShareTheirFirstFont) {
  // The innermost piece stands before the text and inside the same run, the last of the 100,000.
  const auto nested = [](const QString& innermost) {
    return "<w:p>" + QString("<w:r>").repeated(100000) + innermost + "<w:t>x = 1</w:t>" +
           QString("</w:r>").repeated(100000) + "</w:p>";
  };
  const QString courier = "<w:r><w:rPr><w:rFonts w:ascii=\"Courier New\"/></w:rPr></w:r>";
  // No outer run has properties, so the one font far below decides for the text beside it; without
  // it the same text is a paragraph.
  EXPECT_THAT(summary(readDocx(make_docx(nested(courier)))), ElementsAre("code: x = 1"));
  EXPECT_THAT(summary(readDocx(make_docx(nested("")))), ElementsAre("paragraph: x = 1"));
  // Properties nested in properties: only the outer run's own count, once.
  const QString properties = QString("<w:r><w:rPr>").repeated(50000) +
                             QString("</w:rPr></w:r>").repeated(50000) + run("plain");
  EXPECT_THAT(summary(readDocx(make_docx("<w:p>" + properties + "</w:p>"))),
              ElementsAre("paragraph: plain"));
}

}  // namespace
}  // namespace vantu::documents
