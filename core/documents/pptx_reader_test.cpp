/*
 * Builds small presentation archives in memory and checks what readPptx makes of them. Paragraph,
 * shape and slide helpers nest into the XML of one slide; two archive helpers then add the
 * presentation part and the relationships that tie list entries to slide files, and zip it all.
 * The tests read those bytes back and compare a short textual summary of the blocks, the page
 * labels or the error's code and message. Relationship targets are also checked on their own,
 * without an archive.
 */
#include "core/documents/pptx_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/documents/document_error.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/qstring_printer.h"

namespace vantu::documents {
namespace {

using ::testing::ElementsAre;
using testing::make_zip;
using testing::summary;

// Each slide, notes and presentation root takes these declarations, so that the a:, r: and p:
// prefixes in the nested pieces are bound.
constexpr char kNamespaces[] =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// `properties` goes in ahead of the run, where DrawingML expects a:pPr. Empty text still makes a
// run, which the tests use for blank paragraphs and cells.
QString para(const QString& text, const QString& properties = {}) {
  return QString("<a:p>%1<a:r><a:rPr lang=\"en\"/><a:t>%2</a:t></a:r></a:p>").arg(properties, text);
}

// A shape: placeholder type ("" for none, "-" for a placeholder without type), offset, paragraphs.
QString shape(const QString& type, int x, int y, const QString& paragraphs) {
  QString placeholder;
  if (type == "-") {
    placeholder = "<p:nvPr><p:ph idx=\"1\"/></p:nvPr>";
  } else if (!type.isEmpty()) {
    placeholder = QString("<p:nvPr><p:ph type=\"%1\"/></p:nvPr>").arg(type);
  }
  // The paragraphs go in last: chained arg() calls fill the lowest marker left in the whole
  // string, so a "%2" inside text put in earlier would be taken for a marker.
  return QString(
             "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"s\"/>%1</p:nvSpPr><p:spPr><a:xfrm>"
             "<a:off x=\"%2\" y=\"%3\"/></a:xfrm></p:spPr><p:txBody>%4</p:txBody></p:sp>")
      .arg(placeholder)
      .arg(x)
      .arg(y)
      .arg(paragraphs);
}

QByteArray slide(const QString& shapes) {
  return QString("<p:sld %1><p:cSld><p:spTree>%2</p:spTree></p:cSld></p:sld>")
      .arg(kNamespaces, shapes)
      .toUtf8();
}

// Slides listed in the given order of file numbers; slide files are named slide{n}.xml.
QByteArray make_pptx(const std::vector<std::pair<int, QByteArray>>& slides,
                     const QByteArray& notes_of_first = {}) {
  QString ids;
  QString rels;
  std::vector<std::pair<QString, QByteArray>> entries;
  int next_id = 256;
  for (const auto& [number, xml] : slides) {
    // The r:id carries the file number while the position in the list is the order given, so {{2,
    // first}, {1, second}} lists rId2 before rId1 and the two orders can be told apart.
    ids += QString("<p:sldId id=\"%1\" r:id=\"rId%2\"/>").arg(next_id++).arg(number);
    rels +=
        QString(
            "<Relationship Id=\"rId%1\" Type=\"http://x/slide\" Target=\"slides/slide%1.xml\"/>")
            .arg(number);
    entries.push_back({QString("ppt/slides/slide%1.xml").arg(number), xml});
  }
  entries.push_back({"ppt/presentation.xml",
                     QString("<p:presentation %1><p:sldIdLst>%2</p:sldIdLst></p:presentation>")
                         .arg(kNamespaces, ids)
                         .toUtf8()});
  entries.push_back({"ppt/_rels/presentation.xml.rels",
                     ("<Relationships>" + rels + "</Relationships>").toUtf8()});
  // The notes hang on the slide listed first, whatever its file number: for {{2, ...}, {1, ...}}
  // the relationships go to slide2.xml.rels. `slides` must not be empty when notes are given, as
  // front() is read.
  if (!notes_of_first.isEmpty()) {
    const int first = slides.front().first;
    // Relative to ppt/slides, the folder of the slide itself, this target leads to the
    // ppt/notesSlides entry added below.
    entries.push_back({QString("ppt/slides/_rels/slide%1.xml.rels").arg(first),
                       "<Relationships><Relationship Id=\"rId1\" Type=\"http://x/notesSlide\" "
                       "Target=\"../notesSlides/notesSlide1.xml\"/></Relationships>"});
    entries.push_back({"ppt/notesSlides/notesSlide1.xml", notes_of_first});
  }
  return make_zip(entries);
}

TEST(PptxReader, SlidesInPresentationOrderWithTitlesListsAndNotes) {
  // The title is written after the body but has the smaller y (500000 against 2000000), so it must
  // come out first. The slide number, date and footer shapes must leave no block, and the
  // placeholder without a type must give list items although its paragraphs carry no bullet of
  // their own.
  const QByteArray first =
      slide(shape("sldNum", 0, 0, para("7")) + shape("dt", 0, 0, para("Today")) +
            shape("-", 0, 2000000, para("Inherited") + para("Also")) +
            shape("ctrTitle", 0, 500000, para("Welcome")) + shape("ftr", 0, 0, para("Footer")));
  // Four paragraphs of one shape must fall into three blocks: the two auto-numbered ones share an
  // ordered list, the level 1 dash starts an unordered one, and the paragraph without a bullet
  // stays a paragraph.
  const QByteArray second =
      slide(shape("title", 0, 0, para("Agenda")) +
            shape("", 0, 1000000,
                  para("One", "<a:pPr><a:buAutoNum type=\"arabicPeriod\"/></a:pPr>") +
                      para("Two", "<a:pPr><a:buAutoNum type=\"arabicPeriod\"/></a:pPr>") +
                      para("Dot", "<a:pPr lvl=\"1\"><a:buChar char=\"-\"/></a:pPr>") +
                      para("Plain text")) +
            // Within 200000 units of the list's height: the three shapes are read left to right.
            shape("", 5000000, 1100000, para("Right")) + shape("", 100, 1150000, para("Left")));
  // Padding and an empty paragraph check the joining: " Say hello ", "" and "twice" must become
  // "Say hello twice", with single spaces.
  const QByteArray notes =
      QString("<p:notes %1><p:cSld><p:spTree>%2</p:spTree></p:cSld></p:notes>")
          .arg(kNamespaces, shape("body", 0, 0, para(" Say hello ") + para("") + para("twice")))
          .toUtf8();
  const auto pages = readPptx(make_pptx({{2, first}, {1, second}}, notes));
  ASSERT_EQ(pages.size(), 2u);
  // Labels count the place in the presentation: slide2.xml is listed first and becomes "Slide 1".
  EXPECT_EQ(pages[0].label, "Slide 1");
  EXPECT_EQ(pages[1].label, "Slide 2");
  EXPECT_THAT(summary({pages[0]}),
              ElementsAre("heading 1: Welcome", "list unordered: Inherited | Also",
                          "caption: Say hello twice"));
  // "Left" (x 100, y 1150000) comes before "Right" (x 5000000, y 1100000) although it stands
  // lower, because both are at most 150000 below the list and x decides.
  EXPECT_THAT(summary({pages[1]}),
              ElementsAre("heading 2: Agenda", "list ordered: One | Two", "list unordered: >Dot",
                          "paragraph: Plain text", "paragraph: Left", "paragraph: Right"));
}

// The cell merged into its left neighbour keeps its place but loses its text "x", hence "A, " with
// nothing after the comma. The second row holds one empty cell and must vanish.
TEST(PptxReader, TablesKeepCellsAndDropEmptyRows) {
  const QByteArray table = slide(
      "<p:graphicFrame><p:xfrm><a:off x=\"0\" y=\"0\"/></p:xfrm><a:graphic><a:graphicData><a:tbl>"
      "<a:tr><a:tc><a:txBody>" +
      para("A").toUtf8() +
      "</a:txBody></a:tc><a:tc hMerge=\"1\">"
      "<a:txBody>" +
      para("x").toUtf8() +
      "</a:txBody></a:tc></a:tr>"
      "<a:tr><a:tc><a:txBody>" +
      para("").toUtf8() +
      "</a:txBody></a:tc></a:tr>"
      "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>");
  EXPECT_THAT(summary(readPptx(make_pptx({{1, table}}))), ElementsAre("table: A, "));
}

TEST(PptxReader, FailuresCarryTheirMessages) {
  struct Failure {
    QByteArray bytes;
    std::string code;
    std::string message;
  };
  // In turn: a presentation part with an empty slide list, an archive with a slide but no
  // presentation part, and a listed slide whose XML breaks off.
  const Failure failures[] = {
      {make_pptx({}), "no_text", "This presentation has no slides."},
      {make_zip({{"ppt/slides/slide1.xml", slide("")}}), "damaged",
       "This PowerPoint file has no presentation part."},
      {make_pptx({{1, "<p:sld"}}), "damaged",
       "This file looks damaged: slide 1 is not readable XML."},
  };
  for (const auto& failure : failures) {
    try {
      readPptx(failure.bytes);
      // Reached only when nothing was thrown; without it a reading that wrongly succeeds would
      // pass unnoticed.
      ADD_FAILURE() << failure.message;
    } catch (const DocumentError& e) {
      EXPECT_EQ(e.code(), failure.code);
      EXPECT_EQ(e.message(), failure.message);
    }
  }
}

// A presentation whose slide list holds `list` (its inner XML), with the slides rId1, rId2, ...
QByteArray listing_pptx(const QString& list, const QList<QByteArray>& slides) {
  // The list comes as raw XML, so that a test can repeat or nest entries, which make_pptx cannot
  // do. rId numbers start at 1, so rId1 stands for slides[0].
  QString rels;
  std::vector<std::pair<QString, QByteArray>> entries;
  for (qsizetype n = 1; n <= slides.size(); ++n) {
    rels += QString(
                "<Relationship Id=\"rId%1\" Type=\"http://x/slide\" "
                "Target=\"slides/slide%1.xml\"/>")
                .arg(n);
    entries.push_back({QString("ppt/slides/slide%1.xml").arg(n), slides[n - 1]});
  }
  entries.push_back({"ppt/presentation.xml",
                     QString("<p:presentation %1><p:sldIdLst>%2</p:sldIdLst></p:presentation>")
                         .arg(kNamespaces, list)
                         .toUtf8()});
  entries.push_back({"ppt/_rels/presentation.xml.rels",
                     ("<Relationships>" + rels + "</Relationships>").toUtf8()});
  return make_zip(entries);
}

// The list has 10002 entries for two slides: rId1 ten thousand times, rId2, then rId1 again. Two
// pages must come out, and the second is "Slide 2", so repeated entries do not advance the number.
TEST(PptxReader, ASlideListedAgainIsReadOnce) {
  const QString once = "<p:sldId id=\"256\" r:id=\"rId1\"/>";
  const QString then = "<p:sldId id=\"257\" r:id=\"rId2\"/>";
  const DocumentPages pages = readPptx(
      listing_pptx(once.repeated(10000) + then + once,
                   {slide(shape("", 0, 0, para("Once"))), slide(shape("", 0, 0, para("Then")))}));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].label, "Slide 2");
  EXPECT_THAT(summary(pages), ElementsAre("paragraph: Once", "paragraph: Then"));
}

// Slide ids and notes shapes nested tens of thousands deep are found in one walk each.
TEST(PptxReader, DeepNestingCostsOneWalk) {
  // The real body shape follows 50000 nested empty ones, so its text is found only if the walk
  // gets through the nest and goes on behind it.
  const QByteArray notes =
      QString("<p:notes %1><p:cSld><p:spTree>%2%3%4</p:spTree></p:cSld></p:notes>")
          .arg(kNamespaces, QString("<p:sp>").repeated(50000), QString("</p:sp>").repeated(50000),
               shape("body", 0, 0, para("Say hello")))
          .toUtf8();
  EXPECT_THAT(summary(readPptx(make_pptx({{1, slide(shape("", 0, 0, para("Hi")))}}, notes))),
              ElementsAre("paragraph: Hi", "caption: Say hello"));

  // Every nested entry names rId1, so the 50000 of them must still give a single slide.
  const QString nested = QString("<p:sldId id=\"256\" r:id=\"rId1\">").repeated(50000) +
                         QString("</p:sldId>").repeated(50000);
  EXPECT_THAT(summary(readPptx(listing_pptx(nested, {slide(shape("", 0, 0, para("Deep")))}))),
              ElementsAre("paragraph: Deep"));
}

// In the third case "." adds nothing and ".." takes back "a", which leaves ppt/slides/b.xml; in
// the last the leading "/" makes the base irrelevant.
TEST(PptxReader, ResolvesRelationshipTargets) {
  EXPECT_EQ(resolvePartPath("ppt", "slides/slide1.xml"), "ppt/slides/slide1.xml");
  EXPECT_EQ(resolvePartPath("ppt/slides", "../notesSlides/n.xml"), "ppt/notesSlides/n.xml");
  EXPECT_EQ(resolvePartPath("ppt/slides", "./a/../b.xml"), "ppt/slides/b.xml");
  EXPECT_EQ(resolvePartPath("ppt/slides", "/ppt/media/i.png"), "ppt/media/i.png");
}

}  // namespace
}  // namespace vantu::documents
