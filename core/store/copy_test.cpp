/*
 * Checks what a copy puts on the clipboard and what it reports back, using a fake clipboard that
 * keeps its writes as tagged strings. Captures are built in memory by record(), so no database is
 * involved. The tags tell a text write from an HTML write, which lets one list comparison cover
 * both the method called and its content.
 */
#include "core/store/copy.h"

#include <gtest/gtest.h>

#include "core/base/errors.h"
#include "tests/support/capture_parts.h"

namespace vantu::store {
namespace {

using structure::Format;
using testing::heading;
using testing::paragraph;
using testing::part;

constexpr char kAt[] = "2026-02-01T10:00:00.000Z";

// Records every write; refuses them all when given a message.
class FakeClipboard : public Clipboard {
 public:
  void writeText(const QString& text) override {
    // Throws before recording, so a refused write leaves no entry.
    if (!refusal.isEmpty()) throw Error(refusal.toStdString());
    writes << "text:" + text;
  }
  void writeHtml(const QString& html, const QString& alternative) override {
    if (!refusal.isEmpty()) throw Error(refusal.toStdString());
    // One call adds two entries, the HTML first and its plain alternative second; expected lists
    // follow that order.
    writes << "html:" + html << "alternative:" + alternative;
  }

  QString refusal;
  QStringList writes;
};

// The cleaned version holds only a paragraph, without the heading. The two versions therefore
// differ in word count as well as in text.
CaptureRecord record(const QString& heading_text, const QString& body,
                     std::optional<QString> cleaned_body = std::nullopt) {
  CaptureRecord out;
  out.parts = {part(kAt, {heading(heading_text), paragraph(body)})};
  if (cleaned_body) {
    out.cleaned = structure::CleanedVersion{
        {"personal"}, {part(kAt, {paragraph(*cleaned_body)})}, json::Json::object(), kAt};
  }
  return out;
}

TEST(CopyCaptures, RichWritesHtmlWithThePlainTextOtherFormatsTextOnly) {
  // Six words in total: one in each heading, three in "one & two", where the "&" counts as a word,
  // and one in "three". The "&" also shows that escaping happens in the HTML only.
  const std::vector<CaptureRecord> two = {record("First", "one & two"), record("Second", "three")};
  const struct {
    Format format;
    QStringList writes;
  } cases[] = {
      {Format::Rich,
       {"html:<h1>First</h1>\n<p>one &amp; two</p>\n<h1>Second</h1>\n<p>three</p>",
        "alternative:First\n\none & two\n\nSecond\n\nthree"}},
      {Format::Plain, {"text:First\n\none & two\n\nSecond\n\nthree"}},
      {Format::Markdown, {"text:# First\n\none & two\n\n# Second\n\nthree"}},
  };
  for (const auto& c : cases) {
    FakeClipboard clipboard;
    const CopyResult result = copyCaptures(two, c.format, clipboard);
    EXPECT_EQ(clipboard.writes, c.writes);
    EXPECT_EQ(
        to_json(result),
        (json::Json{{"copied", true}, {"format", structure::format_name(c.format)}, {"words", 6}}));
  }
}

TEST(CopyCaptures, CopiesTheCleanedVersionUnlessTheOriginalIsAsked) {
  const std::vector<CaptureRecord> records = {
      record("Contact", "Ann Lee, 555 0100", "[name], [phone]")};
  FakeClipboard cleaned;
  // Two placeholders make two words. The original below gives five: the heading and the four words
  // of its body.
  EXPECT_EQ(copyCaptures(records, Format::Plain, cleaned).words, 2);
  EXPECT_EQ(cleaned.writes, QStringList{"text:[name], [phone]"});

  FakeClipboard original;
  EXPECT_EQ(copyCaptures(records, Format::Plain, original, Version::Original).words, 5);
  EXPECT_EQ(original.writes, QStringList{"text:Contact\n\nAnn Lee, 555 0100"});
}

TEST(CopyCaptures, ARefusingClipboardGivesTheFailureResult) {
  FakeClipboard clipboard;
  clipboard.refusal = "no owner";
  // Plain goes through writeText and Rich through writeHtml, so a refusal is checked on both
  // paths.
  for (const Format format : {Format::Plain, Format::Rich}) {
    EXPECT_EQ(to_json(copyCaptures({record("A", "b")}, format, clipboard)),
              (json::Json{{"copied", false},
                          {"reason", "clipboard"},
                          {"message", "The clipboard refused the copy: no owner"}}));
  }
}

}  // namespace
}  // namespace vantu::store
