/*
 * Checks intake from the first look at the bytes to the finished document. A table of small inputs
 * pins which kind or which error sniffDocument gives; fixture files are then read whole through
 * readDocument and searched for expected texts in order. Further tests alter archives by hand to
 * see that they are refused quickly with the right message, and the last one compares the JSON
 * text of a document built in place. The error tests compare code and message literally, so
 * rewording a message means changing them too.
 */
#include "core/documents/intake.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "core/base/json.h"
#include "core/documents/block_builder.h"
#include "core/documents/document_error.h"
#include "core/documents/document_json.h"
#include "core/documents/zip_parts.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/qstring_printer.h"

namespace vantu::documents {
namespace {

using ::testing::ElementsAre;
using testing::fixture;
using testing::make_zip;
using testing::summary;

struct SniffCase {
  const char* name;
  QString file;
  QByteArray bytes;
  // A set kind means the file is accepted and the two strings below are unused; an empty one means
  // sniffing must throw with exactly that code and message.
  std::optional<DocumentKind> kind;  // or the error:
  std::string code;
  std::string message;
};

const std::string kUnsupported =
    "Vantu reads PDF, Word, PowerPoint, Markdown, Plain text, Rich text files. This one isn't one "
    "of those.";

class Sniff : public ::testing::TestWithParam<SniffCase> {};

TEST_P(Sniff, ByContentOverName) {
  const SniffCase& c = GetParam();
  // Runs for every case, including those that are no archive, and stands outside the try: listing
  // has to return for such bytes, not throw.
  const QStringList entries = listZipEntries(c.bytes);
  try {
    const DocumentKind kind = sniffDocument(c.file, c.bytes, entries);
    // A failed ASSERT leaves the test, so the next line never reads an empty kind.
    ASSERT_TRUE(c.kind.has_value()) << "expected " << c.message;
    EXPECT_EQ(kind, *c.kind);
  } catch (const DocumentError& e) {
    // Catches the opposite mistake, an error where a kind was expected, and shows the message that
    // came.
    EXPECT_FALSE(c.kind.has_value()) << e.message();
    EXPECT_EQ(e.code(), c.code);
    EXPECT_EQ(e.message(), c.message);
  }
}

// sniffDocument compares only the first four bytes, so no real file has to follow; the extension
// then picks which program the message names.
const QByteArray kCompound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// The PDF cases come in pairs around each limit. A marker at offset 1000 is found, one at 1024 is
// just outside the first kilobyte. In a file named as text the marker at offset 1000 counts only
// because "%%EOF" follows near the end; the Markdown note has "%EOF" with a single percent sign
// and stays Markdown. The Word archive is stored uncompressed so that "%PDF-" really stands in its
// bytes, and it must still be Word.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sniff,
    ::testing::Values(
        SniffCase{"empty", "a.txt", "", {}, "empty", "This file is empty."},
        SniffCase{"pdf_marker_anywhere_in_first_kilobyte", "scan",
                  QByteArray(1000, ' ') + "%PDF-1.7", DocumentKind::Pdf, "", ""},
        SniffCase{"pdf_named_as_text", "notes.txt",
                  QByteArray(1000, ' ') + "%PDF-1.7\n1 0 obj\n%%EOF\n", DocumentKind::Pdf, "", ""},
        SniffCase{"pdf_marker_at_the_start_of_text", "notes.md", "%PDF-1.7\n", DocumentKind::Pdf,
                  "", ""},
        SniffCase{"text_that_mentions_the_marker", "notes.md",
                  "# Formats\n\nA PDF begins with %PDF-1.7 and ends with %EOF.\n", DocumentKind::Md,
                  "", ""},
        SniffCase{"plain_text_that_mentions_the_marker", "notes.txt", "See %PDF- above",
                  DocumentKind::Txt, "", ""},
        SniffCase{
            "word_holding_the_marker", "a.docx",
            make_zip({{"word/document.xml", "<x>%PDF-1.7</x>"}}, vantu::testing::ZipMethod::Store),
            DocumentKind::Docx, "", ""},
        SniffCase{"rtf_holding_the_marker", "a.rtf", "{\\rtf1 %PDF-1.7}", DocumentKind::Rtf, "",
                  ""},
        SniffCase{"pdf_name_without_marker", "a.pdf", "hello", {}, "unsupported", kUnsupported},
        SniffCase{"marker_after_first_kilobyte",
                  "a.pdf",
                  QByteArray(1024, ' ') + "%PDF-",
                  {},
                  "unsupported",
                  kUnsupported},
        SniffCase{"old_word",
                  "report.doc",
                  kCompound,
                  {},
                  "legacy_format",
                  "This is an older Office file. Open it and save it as Word (.docx), then drop "
                  "it again."},
        SniffCase{"old_powerpoint",
                  "slides.PPS",
                  kCompound,
                  {},
                  "legacy_format",
                  "This is an older Office file. Open it and save it as PowerPoint (.pptx), then "
                  "drop it again."},
        SniffCase{"word_named_zip", "a.zip", make_zip({{"word/document.xml", "<x/>"}}),
                  DocumentKind::Docx, "", ""},
        SniffCase{"slides_by_entries", "deck", make_zip({{"ppt/presentation.xml", "<x/>"}}),
                  DocumentKind::Pptx, "", ""},
        SniffCase{"zip_named_docx", "a.docx", make_zip({{"x", "y"}}), DocumentKind::Docx, "", ""},
        SniffCase{"other_zip",
                  "a.zip",
                  make_zip({{"x", "y"}}),
                  {},
                  "unsupported",
                  "This is a ZIP file but not a Word or PowerPoint document."},
        SniffCase{"rtf_by_content", "letter.txt", "{\\rtf1 x}", DocumentKind::Rtf, "", ""},
        SniffCase{"markdown_by_name", "notes.MARKDOWN", "# x", DocumentKind::Md, "", ""},
        SniffCase{"text_by_name", "a.text", "x", DocumentKind::Txt, "", ""},
        SniffCase{"no_extension", "README", "hello", {}, "unsupported", kUnsupported}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sniff, RefusesMoreThan200MegabytesWithTheSize) {
  // The size is checked before content and name, so the filling does not matter and no entries are
  // needed. The message says 300, so a megabyte here is 1024 * 1024 bytes.
  const QByteArray big(300 * 1024 * 1024, 'a');
  try {
    sniffDocument("big.txt", big, std::nullopt);
    FAIL();
  } catch (const DocumentError& e) {
    EXPECT_EQ(e.code(), "too_large");
    EXPECT_EQ(e.message(), "This file is 300 MB. Documents up to 200 MB can be read.");
  }
}

// Compares the whole string, order included, so a new extension has to be added here as well.
TEST(Intake, AcceptedExtensions) {
  EXPECT_EQ(accepted_extensions(), ".pdf,.docx,.pptx,.md,.markdown,.txt,.text,.rtf");
}

// Every fixture made by a real writer reads into its own kind with its headings and tables.
TEST(ReadDocument, FilesFromRealWriters) {
  struct Case {
    const char* file;
    DocumentKind kind;
    // One page for each slide in a presentation; the other files here have a single page.
    std::size_t pages;
    std::vector<const char*> expected;  // texts the summary holds, in order
  };
  // Each text is a fragment to be found somewhere in the joined summary, so it may stop short, as
  // "code: def total" does, or leave out the block's kind. Texts must be listed in reading order.
  const Case cases[] = {
      // pandoc numbers the nested list on its own, so it is a list of its own.
      {"pandoc.docx",
       DocumentKind::Docx,
       1,
       {"heading 1: Quarterly report", "heading 2: Highlights",
        "list unordered: Faster reading | Fewer support tickets",
        "list unordered: >Mostly about printing", "list ordered: Plan the release | Ship it",
        "table: Region, Sales, Growth / North, 120, 4% / South, 95, 2%",
        "code: def total(values):\n    return sum(values)", "paragraph: Closing remarks"}},
      {"libreoffice.docx",
       DocumentKind::Docx,
       1,
       {"heading 1: Quarterly report", "heading 2: Highlights",
        "list ordered: Plan the release | Ship it",
        "table: Region, Sales, Growth / North, 120, 4% / South, 95, 2%", "paragraph: Closing"}},
      {"pandoc.pptx",
       DocumentKind::Pptx,
       3,
       {"heading 1: Product review", "heading 2: Roadmap", "Intake | Structuring | >Chunks",
        "caption: Mention the deadline.", "heading 2: Numbers",
        "table: Quarter, Revenue / Q1, 10 / Q2, 12"}},
      {"libreoffice.pptx",
       DocumentKind::Pptx,
       3,
       {"heading 1: Product review", "heading 2: Roadmap", "Intake | Structuring | >Chunks",
        "caption: Mention the deadline.", "table: Quarter, Revenue / Q1, 10 / Q2, 12"}},
      {"gfm.md",
       DocumentKind::Md,
       1,
       {"heading 1: Quarterly report", "paragraph: The team shipped",
        "list unordered: Faster reading | Fewer support tickets | >Mostly about printing",
        "table: Region, Sales, Growth / North, 120, 4% / South, 95, 2%", "code: def total"}},
      {"libreoffice.rtf", DocumentKind::Rtf, 1, {"Quarterly report", "North"}},
      {"utf16.txt", DocumentKind::Txt, 1, {"lines text: Café menu |   Crème brûlée"}},
      {"text.pdf", DocumentKind::Pdf, 1, {"lines text: Quarterly report | The team shipped"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ReadDocument document = readDocument(c.file, fixture(c.file));
    EXPECT_EQ(document.kind, c.kind);
    EXPECT_EQ(document.name, c.file);
    EXPECT_EQ(document.pages.size(), c.pages);
    const QString all = summary(document.pages).join('\n');
    // Each search starts where the last match began, which enforces the order. A text that is not
    // found leaves the position alone, so one gap does not make the ones after it fail.
    qsizetype at = 0;
    for (const char* expected : c.expected) {
      const qsizetype found = all.indexOf(QString::fromUtf8(expected), at);
      EXPECT_GE(found, 0) << "missing, or out of order: " << expected << "\nin:\n"
                          << all.toStdString();
      if (found >= 0) at = found;
    }
  }
}

TEST(ReadDocument, NothingToReadIsNoText) {
  // One file holds just a comment and a rule, the other one empty paragraph: both are sound files,
  // so the error must be "no_text" and not "damaged".
  for (const auto& [name, bytes] :
       std::vector<std::pair<QString, QByteArray>>{{"empty.md", "<!-- only a comment -->\n\n---\n"},
                                                   {"empty.docx", testing::make_docx("<w:p/>")}}) {
    try {
      readDocument(name, bytes);
      // Unlike FAIL, this does not leave the test, so the second file is tried even when the first
      // is wrongly read.
      ADD_FAILURE() << name.toStdString();
    } catch (const DocumentError& e) {
      EXPECT_EQ(e.code(), "no_text");
      EXPECT_EQ(e.message(), "No text was found in this document.");
    }
  }
}

// A zip whose central directory records `size` as the uncompressed size of its first entry.
QByteArray with_recorded_size(QByteArray zip, quint32 size) {
  // Finds the first directory entry and the first local header by their signatures; both must be
  // present, as the offsets below are added unchecked. The archive is passed by value, so the
  // caller's copy stays intact and can be altered again.
  const qsizetype directory = zip.indexOf("PK\x01\x02");
  const qsizetype local = zip.indexOf("PK\x03\x04");
  // The uncompressed size sits 24 bytes into a directory entry and 22 into a local header. Both
  // are changed so that the two records agree with each other and only the data contradicts them.
  for (qsizetype at : {directory + 24, local + 22}) {
    // Writes the size lowest byte first, as zip does: 100 becomes 64 00 00 00 in hex, and 1 << 30
    // becomes 00 00 00 40.
    for (int i = 0; i < 4; ++i) zip[at + i] = char((size >> (8 * i)) & 0xFF);
  }
  return zip;
}

void expect_document_error(const QString& name, const QByteArray& bytes, const std::string& code,
                           const std::string& message) {
  // The clock covers the whole read. Ten seconds is generous for files this small, so going over
  // it means the reader worked on far more than the file holds.
  const auto start = std::chrono::steady_clock::now();
  try {
    readDocument(name, bytes);
    ADD_FAILURE() << "read " << name.toStdString();
  } catch (const DocumentError& e) {
    EXPECT_EQ(e.code(), code) << name.toStdString();
    EXPECT_EQ(e.message(), message) << name.toStdString();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(ReadDocument, HostileArchivesEndWithTheirMessage) {
  const QByteArray body = QString(
                              "<w:document %1><w:body><w:p><w:r><w:t>%2</w:t></w:r></w:p>"
                              "</w:body></w:document>")
                              .arg(testing::kWordNamespaces, QString(20000, 'a'))
                              .toUtf8();
  const QByteArray docx = make_zip({{"word/document.xml", body}});
  // Records 1 GiB for a part of some 20,000 bytes: the recorded size alone must lead to the
  // refusal.
  expect_document_error("bomb.docx", with_recorded_size(docx, 1u << 30), "too_large",
                        kUnpacksTooLargeMessage);
  // The opposite lie: 100 bytes are recorded and over 20,000 come out, so the unpacker may not
  // trust the record when it sizes or fills its output.
  expect_document_error("liar.docx", with_recorded_size(docx, 100), "damaged",
                        kUnpackDamagedMessage);

  std::vector<std::pair<QString, QByteArray>> many;
  // Ten thousand tiny parts ahead of the body, to show that a large number of entries is no reason
  // to refuse a file and that the body is found behind them.
  for (int i = 0; i < 10000; ++i) many.push_back({QString("word/media/%1.xml").arg(i), "x"});
  many.push_back({"word/document.xml", body});
  const ReadDocument document = readDocument("many.docx", make_zip(many));
  EXPECT_EQ(document.pages.at(0).segments.at(0).blocks.size(), 1u);

  // A zip's directory and end record stand last, so half the file has lost its end, while the
  // first bytes still mark it as an archive.
  expect_document_error("cut.docx", docx.left(docx.size() / 2), "damaged", kUnpackDamagedMessage);
}

TEST(ReadDocument, BinaryFileNamedTxtIsNotText) {
  QByteArray binary;
  // Every seventh byte is zero and the rest are capital letters. There is no "%PDF-" in it, so
  // sniffing accepts it as text by its name, and the refusal has to come from decoding or reading
  // the content.
  for (int i = 0; i < 4096; ++i) binary.append(char(i % 7 == 0 ? 0 : 'A' + i % 26));
  expect_document_error("photo.txt", binary, "unsupported", kNotTextMessage);
}

TEST(ReadDocument, JsonTextOfWhatTheReaderGives) {
  BlockBuilder builder;
  ReadDocument document;
  document.kind = DocumentKind::Pdf;
  document.name = "Q3 \"final\".pdf";
  document.ocrPages = 1;
  // The second page picks values that are easy to get wrong in writing: letters beyond ASCII, a
  // tab, a very small number and a confidence that is absent.
  document.pages = {
      {"Page 1", {blocks_segment({builder.block(structure::BlockType::Paragraph, {"Intro"})})}},
      {"Page 2",
       {lines_segment({{0, "Größe\tA", {0.5, 0.25, 0.1, 1e-7}, 0.75},
                       {1, "B", {0, 1, 0.3, 0.02}, std::nullopt}},
                      "ocr")}},
  };
  const std::string text = to_json_text(document);
  // Compact, in order, numbers in their shortest form: exactly what dump writes of it.
  EXPECT_EQ(text, json::dump(json::parse(text)));
  // Kind and name come before the pages, and the quotes in the name are escaped.
  EXPECT_EQ(text.substr(0, text.find("\"pages\"")), R"({"kind":"pdf","name":"Q3 \"final\".pdf",)");
  // Runs to the end of the text, so it also pins that ocrPages follows the pages. Umlauts stay as
  // UTF-8 while the tab is escaped, 1e-7 is written as 1e-07, and a missing confidence is written
  // as null, not left out.
  EXPECT_EQ(text.substr(text.find(R"({"label":"Page 2")")),
            R"({"label":"Page 2","segments":[{"kind":"lines","source":"ocr","lines":[)"
            R"({"id":0,"text":"Größe\tA","box":{"x":0.5,"y":0.25,"w":0.1,"h":1e-07},)"
            R"("confidence":0.75},{"id":1,"text":"B","box":{"x":0,"y":1,"w":0.3,"h":0.02},)"
            R"("confidence":null}]}]}],"ocrPages":1})");
  // The first page is checked through the parsed text, by the few values that matter, so other
  // fields of a block can change without breaking this test.
  const json::Json page1 = json::parse(text)["pages"][0];
  EXPECT_EQ(page1["segments"][0]["kind"], "blocks");
  EXPECT_EQ(page1["segments"][0]["blocks"][0]["lines"][0]["text"], "Intro");
}

}  // namespace
}  // namespace vantu::documents
