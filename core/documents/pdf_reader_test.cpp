/*
 * Checks the path from a PDF's bytes to lines of text, from the joining of single text items up to
 * readPdf as a whole. The small functions are tested on values given by hand, readPdf on fixture
 * files and on PDFs that make_pdf assembles in memory. Pages that hold only an image need a
 * recogniser in the options: most such tests pass a FakeRecogniser, whose callback sees the drawn
 * page while it still exists. Failures are checked through expect_pdf_error, which holds both the
 * code and the exact message to account.
 */
#include "core/documents/pdf_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <chrono>
#include <stop_token>

#include "core/documents/document_error.h"
#include "core/documents/reading_budget.h"
#include "core/ocr/recogniser.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fake_recogniser.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::documents {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One row of the table below. The name becomes part of the test's name, so GoogleTest accepts only
// letters, digits and underscores in it.
struct LinesCase {
  const char* name;
  std::vector<PdfTextItem> items;
  QStringList expected;
};

class PageTextLines : public ::testing::TestWithParam<LinesCase> {};

// The page is 600 by 800, the same as in the box test below; only the texts and their order are
// compared here.
TEST_P(PageTextLines, JoinsAndSplitsItems) {
  QStringList texts;
  for (const auto& line : pageTextLines(GetParam().items, 600, 800)) texts << line.text;
  EXPECT_THAT(texts, ElementsAreArray(GetParam().expected));
}

// Items of size 10 on the baseline 100 unless given otherwise.
PdfTextItem item(const QString& text, double x, double width, double baseline = 100,
                 bool eol = false) {
  // The fields go in the order text, x, baseline, width, size, end of line; the size is fixed at
  // 10, so the gaps in the cases can be read against it.
  return {text, x, baseline, width, 10, eol};
}

// The pairs of cases close in on the thresholds at size 10. "Hello" ends at 10 + 25 = 35 and
// "world" starts at 37, so a gap of 2 gives a space, while "Hel" ends at 25 and "lo" starts at 26,
// so a gap of 1 gives none. A whitespace item 16 wide splits columns; two in a row, 5 and 1 wide,
// give a single space.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageTextLines,
    ::testing::Values(
        LinesCase{"touching_items_join", {item("Hel", 10, 15), item("lo", 25, 10)}, {"Hello"}},
        LinesCase{
            "a_gap_adds_a_space", {item("Hello", 10, 25), item("world", 37, 25)}, {"Hello world"}},
        LinesCase{"a_small_gap_adds_nothing", {item("Hel", 10, 15), item("lo", 26, 10)}, {"Hello"}},
        LinesCase{"baseline_jump_starts_a_line",
                  {item("One", 10, 15), item("Two", 25, 15, 106)},
                  {"One", "Two"}},
        LinesCase{"end_of_line_ends_the_line",
                  {item("One", 10, 15, 100, true), item("Two", 25, 15)},
                  {"One", "Two"}},
        LinesCase{"wide_whitespace_splits_columns",
                  {item("Name", 10, 20), item(" ", 30, 16), item("Age", 46, 15)},
                  {"Name", "Age"}},
        LinesCase{"narrow_whitespace_is_one_space",
                  {item("Name", 10, 20), item(" ", 30, 5), item(" ", 35, 1), item("Age", 36, 15)},
                  {"Name Age"}},
        LinesCase{"item_far_to_the_left_starts_a_line",
                  {item("Right", 300, 25), item("Left", 10, 20)},
                  {"Right", "Left"}},
        LinesCase{"empty_and_blank_lines_are_dropped",
                  {item("", 0, 0, 100, true), item("  ", 0, 0, 200, true), item("x", 10, 5)},
                  {"x"}}),
    [](const auto& info) { return std::string(info.param.name); });

// For the first item x is 60 / 600 and the width 30 / 600. The top is the baseline less the size,
// (100 - 10) / 800. The second item's top would be (900 - 10) / 800 = 1.1125, below the page, and
// is clamped to 1. Ids follow the position in the result, from 0.
TEST(PageTextLines, BoxesAreFractionsOfThePageClamped) {
  const auto lines = pageTextLines({item("Hi", 60, 30, 100), item("Off", 590, 100, 900)}, 600, 800);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(lines[0].box.x, 0.1);
  EXPECT_DOUBLE_EQ(lines[0].box.y, 90.0 / 800);
  EXPECT_DOUBLE_EQ(lines[0].box.w, 0.05);
  EXPECT_DOUBLE_EQ(lines[0].box.h, 10.0 / 800);
  EXPECT_DOUBLE_EQ(lines[1].box.y, 1);
  EXPECT_EQ(lines[1].id, 1);
}

TEST(GarbageShare, CountsReplacementPrivateUseAndControls) {
  // Text with nothing but whitespace counts as garbage throughout, so a blank page does not pass
  // for a well read one.
  EXPECT_DOUBLE_EQ(garbageShare(" \n"), 1);
  EXPECT_DOUBLE_EQ(garbageShare("ab cd"), 0);
  // Three of the four characters count: one for private use, the replacement character and a
  // control character.
  EXPECT_DOUBLE_EQ(garbageShare(QString::fromUtf8("a\uE000\uFFFD\x01")), 0.75);
  // A surrogate pair is one code point; a lone surrogate is a replacement character.
  EXPECT_DOUBLE_EQ(garbageShare(QString::fromUtf8("a\U0001F600")), 0);
  // Two letters and one lone surrogate give one bad character in three.
  EXPECT_DOUBLE_EQ(garbageShare(QString("ab") + QChar(0xD800)), 1.0 / 3);
  // The verdict is on all the lines together: one line of private-use characters fails alone, but
  // passes once a longer readable line stands beside it. The last check shows that punctuation
  // alone is not readable, although it holds none of the characters counted above.
  std::vector<structure::InputLine> lines = {{0, QString::fromUtf8("\uE001\uE002\uE003"), {}, {}}};
  EXPECT_FALSE(hasReadableText(lines));
  lines.push_back({1, "Readable words here, many of them", {}, {}});
  EXPECT_TRUE(hasReadableText(lines));
  EXPECT_FALSE(hasReadableText({{0, "-- ..", {}, {}}}));
}

// A page's size is in points, 72 to the inch. At 200 / 72 the longer side of 842 gives about 2339
// pixels, within the limit; 3000 would give about 8333, so the scale falls to 4000 / 3000.
TEST(RecognitionScale, TwoHundredDotsPerInchAtMost4000Pixels) {
  EXPECT_DOUBLE_EQ(recognition_scale(595, 842), 200.0 / 72);
  EXPECT_DOUBLE_EQ(recognition_scale(3000, 3000), 4000.0 / 3000);
}

// A PDF of `pages` pages of the size given, each painting `content` (with the font F1 at hand).
QByteArray make_pdf(double width, double height, const QByteArray& content, int pages = 1) {
  // An object's number is its position in this list plus one, so the order of the appends must
  // match the references: 1 is the catalog, 2 the page tree, then a page and its content for each
  // page, and the font last. With one page these are 3, 4 and 5; with three pages the last page is
  // 7, its content 8 and the font 9.
  QList<QByteArray> objects;
  QByteArray kids;
  for (int i = 0; i < pages; ++i) kids += QByteArray::number(3 + 2 * i) + " 0 R ";
  objects << "<< /Type /Catalog /Pages 2 0 R >>";
  objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
  const QByteArray font = QByteArray::number(3 + 2 * pages) + " 0 R";
  for (int i = 0; i < pages; ++i) {
    objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + " " +
                   QByteArray::number(height) + "] /Resources << /Font << /F1 " + font +
                   " >> >> /Contents " + QByteArray::number(4 + 2 * i) + " 0 R >>";
    objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                   "\nendstream";
  }
  objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, since the cross-reference table needs the byte at which
    // it begins.
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  // The table has one entry more than there are objects: entry 0 is the head of the list of free
  // objects.
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (qsizetype offset : offsets) {
    // Each entry must be exactly 20 bytes long, the space before the line feed included, because
    // readers find an entry by multiplying.
    pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// A black 2 x 2 image stretched over a quarter of the page.
QByteArray image_content(double width, double height) {
  // The matrix stretches the unit square, in which PDF paints an image, to half the width and half
  // the height from the lower left corner. The four zero bytes are the four grey samples; they
  // need a QByteArray with a length, as a C string would end at the first.
  return "q " + QByteArray::number(width / 2) + " 0 0 " + QByteArray::number(height / 2) +
         " 0 0 cm BI /W 2 /H 2 /CS /G /BPC 8 ID " + QByteArray(4, '\0') + " EI Q";
}

// The pixel size of a PNG file, read from its header.
QSize png_size(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The 8 bytes of signature and the 8 of the first chunk's length and type come before the width
  // at 16 and the height at 20, so 24 bytes are enough.
  const QByteArray header = file.read(24);
  const auto number = [&](int at) {
    // PNG numbers are big-endian: the bytes 0, 0, 6, 117 give 6 * 256 + 117 = 1653. The casts to
    // uchar keep a byte above 127 from turning negative.
    return int((uchar(header[at]) << 24) | (uchar(header[at + 1]) << 16) |
               (uchar(header[at + 2]) << 8) | uchar(header[at + 3]));
  };
  return header.size() == 24 ? QSize(number(16), number(20)) : QSize();
}

// Passes only when readPdf throws a DocumentError with this code and message. A normal return is
// recorded as a failure, and an exception of another type leaves the function and fails the test
// that called it.
void expect_pdf_error(const QByteArray& bytes, const PdfOptions& options, const std::string& code,
                      const std::string& message) {
  try {
    readPdf(bytes, options);
    ADD_FAILURE() << "read; expected " << message;
  } catch (const DocumentError& e) {
    EXPECT_EQ(e.code(), code);
    EXPECT_EQ(e.message(), message);
  }
}

TEST(ReadPdf, TextPagesAreReadFromTheirText) {
  const PdfResult result = readPdf(testing::fixture("text.pdf"), {});
  ASSERT_EQ(result.pages.size(), 1u);
  EXPECT_EQ(result.ocrPages, 0);
  EXPECT_EQ(result.pages[0].label, "Page 1");
  const auto& segment = result.pages[0].segments.at(0);
  EXPECT_EQ(segment.source, "text");
  QStringList texts;
  for (const auto& line : segment.lines) texts << line.text;
  // The fixture may have further lines; only these must be among them.
  EXPECT_THAT(texts, ::testing::IsSupersetOf(
                         {"Quarterly report", "Highlights", "Region", "1. Plan the release"}));
  EXPECT_EQ(segment.lines.back().id, std::int64_t(segment.lines.size() - 1));
}

TEST(ReadPdf, ImagePagesAreDrawnAt200DotsPerInchAndRecognised) {
  const vantu::testing::XdgSandbox sandbox;
  struct Case {
    double width, height;
    QSize expected;
  };
  // At 200 dots per inch 595 by 842 points give 1652.8 by 2338.9 pixels, rounded to 1653 by 2339.
  // Both larger pages are held to 4000 pixels a side, the last at a scale of 4000 / 100000 = 0.04.
  for (const Case& c : {Case{595, 842, {1653, 2339}}, Case{3000, 3000, {4000, 4000}},
                        Case{100000, 100000, {4000, 4000}}}) {
    QSize drawn;
    QString image;
    vantu::testing::FakeRecogniser recogniser([&](const QString& path) {
      image = path;
      // The size must be read inside the callback, as the image is gone by the time readPdf
      // returns.
      drawn = png_size(path);
      return std::vector<ocr::OcrLineOut>{{"Recognised", {0.1, 0.1, 0.5, 0.02}, 0.9}};
    });
    PdfOptions options;
    options.recogniser = &recogniser;
    const auto start = std::chrono::steady_clock::now();
    const PdfResult result =
        readPdf(make_pdf(c.width, c.height, image_content(c.width, c.height)), options);
    // A generous bound: it fails if the work grows with the page's nominal size and not with the
    // capped image.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(drawn, c.expected);
    EXPECT_FALSE(QFileInfo::exists(image)) << "the page image outlived its recognition";
    EXPECT_EQ(result.ocrPages, 1);
    const auto& segment = result.pages.at(0).segments.at(0);
    EXPECT_EQ(segment.source, "ocr");
    EXPECT_EQ(segment.lines.at(0).text, "Recognised");
    EXPECT_EQ(segment.lines.at(0).confidence, 0.9);
  }
}

// The options name no recogniser, so a page with only an image ends the reading with an error that
// names the page.
TEST(ReadPdf, ScannedPageWithoutRecognitionAsksForIt) {
  expect_pdf_error(testing::fixture("scanned.pdf"), {}, "ocr_unavailable",
                   "Page 1 is an image of text, and text recognition is not available here.");
}

TEST(ReadPdf, ScannedPageThroughTheRecognitionTool) {
  const vantu::testing::XdgSandbox sandbox;
  // Runs the real vantu-ocr program from the build's directory, so it has to be built before this
  // test.
  ocr::ToolRecogniser recogniser(VANTU_BIN_DIR "/vantu-ocr", {});
  PdfOptions options;
  options.recogniser = &recogniser;
  const PdfResult result = readPdf(testing::fixture("scanned.pdf"), options);
  EXPECT_EQ(result.ocrPages, 1);
  QStringList texts;
  for (const auto& line : result.pages.at(0).segments.at(0).lines) texts << line.text;
  EXPECT_THAT(texts, ::testing::Contains("Quarterly report"));
}

TEST(ReadPdf, BlankPagesGiveNoText) {
  vantu::testing::FakeRecogniser recogniser;
  PdfOptions options;
  options.recogniser = &recogniser;
  expect_pdf_error(make_pdf(595, 842, "", 3), options, "no_text", "No text was found in this PDF.");
  // A page that paints nothing must not be sent to recognition, even with a recogniser at hand.
  EXPECT_EQ(recogniser.calls, 0);
}

TEST(ReadPdf, DamagedAndProtectedFiles) {
  expect_pdf_error(testing::fixture("password.pdf"), {}, "encrypted",
                   "This PDF is password protected. Open it, save a copy without the password, "
                   "and drop that.");
  expect_pdf_error("%PDF-1.4\nnothing else", {}, "damaged",
                   "This PDF could not be opened. It may be damaged.");
  // The first third of a good file has a valid start but lacks its end.
  const QByteArray text = testing::fixture("text.pdf");
  expect_pdf_error(text.left(text.size() / 3), {}, "damaged",
                   "This PDF could not be opened. It may be damaged.");
}

// A page's drawing may unpack to more than any reading can run through: it is asked along the
// way whether to go on, and a reading stops past its limit.
TEST(ReadPdf, APageIsLeftWhenItsReadingIsToStopAndTooLongAPageIsTooMuch) {
  // Each repeat shows two characters, so the page has 2.2 million of them.
  const QByteArray shows =
      "BT /F1 10 Tf 20 700 Td " + QByteArray("(ab) Tj ").repeated(1'100'000) + "ET";
  const QByteArray pdf = make_pdf(600, 800, shows);
  const std::unique_ptr<PdfFile> file = open_pdf(pdf);
  ASSERT_TRUE(file);
  int asks = 0;
  file->page_items(1, [&asks] { return ++asks == 100; });
  // Exactly 100 shows both that the page asks often while it is drawn and that it asks no more
  // once told to stop.
  EXPECT_EQ(asks, 100);
  expect_pdf_error(pdf, {}, "too_large", kTooMuchToReadMessage);
}

TEST(ReadPdf, MoreThan100000PagesAreTooManyToRead) {
  // One page past the limit. The error has to be too_large and not no_text, which a short PDF of
  // blank pages gives.
  expect_pdf_error(make_pdf(200, 200, "", 100001), {}, "too_large", kTooMuchToReadMessage);
}

TEST(ReadPdf, StopTakesEffectBeforeTheNextPage) {
  std::stop_source stop;
  std::vector<int> pages;
  PdfOptions options;
  options.signal = stop.get_token();
  vantu::testing::FakeRecogniser recogniser;
  options.recogniser = &recogniser;
  options.onPage = [&](int page, int count, int) {
    pages.push_back(page);
    EXPECT_EQ(count, 10);
    // The stop comes from within the report of page 5, so a report of page 6 would show that the
    // token was not looked at between pages. The pages read so far are not returned: the reading
    // ends in a StoppedError.
    if (page == 5) stop.request_stop();
  };
  const vantu::testing::XdgSandbox sandbox;
  EXPECT_THROW(readPdf(make_pdf(200, 200, image_content(200, 200), 10), options), StoppedError);
  EXPECT_THAT(pages, ElementsAre(1, 2, 3, 4, 5));
}

}  // namespace
}  // namespace vantu::documents
