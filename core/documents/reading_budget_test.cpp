#include "core/documents/reading_budget.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/documents/intake.h"
#include "tests/support/document_fixtures.h"

namespace vantu::documents {
namespace {

using testing::make_docx;

std::string failure_of(const std::function<void()>& read) {
  try {
    read();
  } catch (const Error& e) {
    return e.code() + ": " + e.message();
  }
  return "read";
}

// Files of a few bytes to a few megabytes that unfold into more than a reading may make: each
// stops at its limit with the too-large message, before it fills the memory.
TEST(ReadingBudget, EachLimitStopsTheReadingThatPassesIt) {
  const std::string too_much = std::string("too_large: ") + kTooMuchToReadMessage;
  QString styles;
  for (int i = 0; i <= 100'000; ++i) styles += QString("<w:style w:styleId=\"S%1\"/>").arg(i);
  QString spans = "<w:tbl><w:tr>";
  for (int i = 0; i < 16'000; ++i)
    spans += "<w:tc><w:tcPr><w:gridSpan w:val=\"63\"/></w:tcPr></w:tc>";
  spans += "</w:tr></w:tbl>";
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"lines.txt", QByteArray("x\n").repeated(kMaxReadLines + 1)},
      {"characters.txt", QByteArray(kMaxReadCharacters + 1, 'x')},
      {"elements.docx", make_docx("<w:p/>" + QString("<a/>").repeated(7'000'000))},
      {"styles.docx", make_docx("<w:p><w:r><w:t>x</w:t></w:r></w:p>", styles)},
      {"spans.docx", make_docx(spans)},
      {"emphasis.md", QByteArray("*a ").repeated(2'000'000)},
      {"wide-table.md", "| a" + QByteArray("|").repeated(1000) + "\n"},
      {"list-items.rtf",
       "{\\rtf1 " + QByteArray("\\pard\\ls1 x\\par ").repeated(kMaxReadLines + 1) + "}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of([&] { readDocument(c.name, c.bytes); }), too_much) << c.name;
  }
  // At the limits themselves a reading goes on.
  EXPECT_EQ(
      failure_of([] { readDocument("lines.txt", QByteArray("x\n").repeated(kMaxReadLines)); }),
      "read");
}

// A reading looks at its stop token throughout, whatever kind of file it reads.
TEST(ReadingBudget, EveryReadingStops) {
  std::stop_source stop;
  stop.request_stop();
  ReadOptions options;
  options.signal = stop.get_token();
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"notes.txt", "Some text"},
      {"notes.md", "# Some text"},
      {"notes.rtf", "{\\rtf1 Some text\\par}"},
      {"notes.docx", make_docx("<w:p><w:r><w:t>Some text</w:t></w:r></w:p>")},
      {"report.pdf", testing::fixture("text.pdf")},
      {"slides.pptx", testing::fixture("pandoc.pptx")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of([&] { readDocument(c.name, c.bytes, options); }),
              "stopped: Stopped. Nothing was copied.")
        << c.name;
  }
}

}  // namespace
}  // namespace vantu::documents
