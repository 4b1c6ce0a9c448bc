/*
 * Checks the derived views on records built in memory, with no database. The helpers make a record
 * the way a save would and then attach a cleaned version, and the tables compare the resulting
 * title, choice of parts and snippet with the expected ones.
 */
#include "core/store/capture_views.h"

#include <gtest/gtest.h>

#include "core/store/captures.h"
#include "tests/support/capture_parts.h"

namespace vantu::store {
namespace {

using structure::BlockType;
using testing::block;
using testing::heading;
using testing::paragraph;
using testing::part;

constexpr char kAt[] = "2026-02-01T10:00:00.000Z";

// A record as saving these parts would store it.
CaptureRecord record_of(std::vector<CapturePart> parts,
                        std::optional<QString> source = std::nullopt) {
  // The totals are taken before the parts are moved into the record, because the move leaves the
  // vector without its contents.
  CaptureRecord record;
  record.plainText = capture_totals(parts).plain;
  record.parts = std::move(parts);
  record.sourceName = std::move(source);
  return record;
}

// Leaves plainText as the original text, so a case that expects cleaned text passes only if the
// view renders the cleaned parts.
CaptureRecord with_cleaned(CaptureRecord record, std::vector<CapturePart> parts) {
  record.cleaned = CleanedVersion{{"secrets"}, std::move(parts), json::Json::object(), kAt};
  return record;
}

// The rows follow the fallbacks in order. A heading wins even after other blocks or in a later
// part, then the file name, then the first line with text, and last the fixed words for a capture
// without text.
TEST(CaptureViews, TitleComesFromHeadingThenFileNameThenFirstLine) {
  const struct {
    const char* name;
    CaptureRecord record;
    const char* title;
  } cases[] = {
      {"heading after other blocks",
       record_of({part(kAt, {paragraph("Intro text"), paragraph("More"), heading("Results")})}),
       "Results"},
      {"heading of two lines",
       record_of({part(kAt, {block(BlockType::Heading, {" Annual ", "report  "}, 1)})}),
       "Annual report"},
      {"heading in the second part",
       record_of({part(kAt, {paragraph("first")}), part(kAt, {heading("Second")})}), "Second"},
      {"document without headings",
       record_of({part(kAt, {paragraph("Body text")})}, "minutes.docx"), "minutes.docx"},
      {"blank heading falls back to the first line",
       record_of({part(kAt, {heading("   "), paragraph("  Body line  ")})}), "Body line"},
      {"first non-empty line of a list",
       record_of({part(kAt, {block(BlockType::List, {"- eggs", "- milk"})})}), "- eggs"},
      {"cleaned version's heading",
       with_cleaned(record_of({part(kAt, {heading("Call Ann")})}),
                    {part(kAt, {heading("Call [name]")})}),
       "Call [name]"},
      {"cleaned version without heading",
       with_cleaned(record_of({part(kAt, {paragraph("Ann's note")})}),
                    {part(kAt, {paragraph("[name]'s note")})}),
       "[name]'s note"},
      {"no text", record_of({part(kAt, {})}), "Empty capture"},
  };
  for (const auto& c : cases) EXPECT_EQ(captureTitle(c.record), c.title) << c.name;
}

TEST(CaptureViews, CleanedVersionIsShownUnlessTheOriginalIsAsked) {
  const CaptureRecord plain = record_of({part(kAt, {paragraph("Ann called")})});
  // Compares addresses, not contents: partsToShow must return a reference into the record itself,
  // not to a copy.
  EXPECT_EQ(&partsToShow(plain), &plain.parts);
  EXPECT_EQ(shownPlainText(plain), "Ann called");

  const CaptureRecord cleaned = with_cleaned(
      plain, {part(kAt, {paragraph("[name] called")}), part(kAt, {paragraph("twice")})});
  EXPECT_EQ(&partsToShow(cleaned), &cleaned.cleaned->parts);
  EXPECT_EQ(&partsToShow(cleaned, Version::Cleaned), &cleaned.cleaned->parts);
  EXPECT_EQ(&partsToShow(cleaned, Version::Original), &cleaned.parts);
  // The stored plainText is still "Ann called" here, so this text can only come from rendering the
  // two cleaned parts.
  EXPECT_EQ(shownPlainText(cleaned), "[name] called\n\ntwice");

  EXPECT_EQ(parse_version("cleaned"), Version::Cleaned);
  EXPECT_EQ(parse_version("original"), Version::Original);
  // The names are case-sensitive.
  EXPECT_EQ(parse_version("Original"), std::nullopt);
}

// The title is computed by captureTitle for each record, so the two functions are checked
// together, as a list row would use them. In the first row only the heading's "Plan" goes and the
// paragraph's stays, and the tab and the no-break space each become one space.
TEST(CaptureViews, SnippetDropsTheTitleAndCollapsesWhitespace) {
  // Longer than kSnippetLength, so 240 of its 400 characters must remain.
  const QString long_line(400, u'x');
  const struct {
    const char* name;
    CaptureRecord record;
    QString snippet;
  } cases[] = {
      {"title removed once",
       record_of({part(kAt, {heading("Plan"), paragraph("Plan  the\tweek\u00a0ahead")})}),
       "Plan the week ahead"},
      {"title absent from the text", record_of({part(kAt, {paragraph("Body")})}, "notes.md"),
       "Body"},
      {"only the title", record_of({part(kAt, {heading("Alone")})}), ""},
      {"cut at the limit", record_of({part(kAt, {heading("T"), paragraph(long_line)})}),
       long_line.left(kSnippetLength)},
      {"cleaned text",
       with_cleaned(record_of({part(kAt, {heading("Ann"), paragraph("Ann called")})}),
                    {part(kAt, {heading("[name]"), paragraph("[name] called")})}),
       "[name] called"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(capture_snippet(c.record, captureTitle(c.record)), c.snippet) << c.name;
  }
}

}  // namespace
}  // namespace vantu::store
