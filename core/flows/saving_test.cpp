/*
 * Tests the saves against a real database in a temporary directory, reading each capture back
 * through the store. The session test is one long sequence in which each step builds on the id and
 * the stored state left by the step before, so its steps cannot be reordered.
 */
#include "core/flows/saving.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/store/captures.h"
#include "core/store/settings.h"
#include "core/structure/tree_json.h"
#include "tests/support/capture_parts.h"

namespace vantu::flows {
namespace {

using structure::CapturePart;
using structure::Format;

class Saving : public ::testing::Test {
 protected:
  // Makes one part per text, each holding a single paragraph, so {"a", "b"} stands for a session
  // of two areas.
  std::vector<CapturePart> areas(const QStringList& texts) {
    std::vector<CapturePart> parts;
    for (const QString& text : texts) {
      parts.push_back(testing::part("2026-03-01T09:00:00.000Z", {testing::paragraph(text)}));
    }
    return parts;
  }
  structure::CleanedVersion cleaned_of(const std::vector<CapturePart>& parts) {
    return {{"tone"}, parts, json::Json::object(), "2026-03-01T09:01:00.000Z"};
  }

  QTemporaryDir m_dir;
  // Opened inside m_dir, so it must be declared after it; it is also destroyed first.
  store::Database m_db{m_dir.filePath("vantu.db")};
};

TEST_F(Saving, SavesInTheDefaultFormatOfTheSettingsAsTheyAreNow) {
  // No format has been set yet, so this capture shows the built-in default, Plain. The setting
  // changes only afterwards, and the first capture must keep its format.
  const std::int64_t plain = save_in_default_format(m_db, areas({"one"}), store::kKindCapture);
  store::saveSetting(m_db, store::kDefaultFormatKey, "visual");
  const std::int64_t visual =
      save_document(m_db, areas({"two"}).front(), "notes.md", cleaned_of(areas({"cleaned two"})));
  EXPECT_EQ(store::getCapture(m_db, plain)->format, Format::Plain);
  const auto document = store::getCapture(m_db, visual);
  EXPECT_EQ(document->format, Format::Visual);
  EXPECT_EQ(document->kind, store::kKindDocument);
  EXPECT_EQ(document->sourceName, "notes.md");
  ASSERT_TRUE(document->cleaned);
  EXPECT_EQ(document->cleaned->cleaners, QStringList{"tone"});
}

// The session's save as areas come, move, go and come back, and as its capture is deleted from
// the captures list meanwhile.
TEST_F(Saving, ASessionIsSavedCreatedAgainAndDeletedWithItsAreas) {
  const auto first = save_session(m_db, std::nullopt, areas({"a"}), Format::Plain);
  ASSERT_TRUE(first);
  const auto second = save_session(m_db, first, areas({"a", "b"}), Format::Markdown);
  // The same id, and one capture in the list below, show that the record was rewritten in place
  // and not saved a second time.
  EXPECT_EQ(second, first);
  const auto stored = store::getCapture(m_db, *second);
  EXPECT_EQ(stored->kind, store::kKindSession);
  EXPECT_EQ(stored->format, Format::Markdown);
  // The areas are joined in order with a blank line between them.
  EXPECT_EQ(stored->plainText, "a\n\nb");
  EXPECT_EQ(store::listCaptures(m_db).size(), 1u);

  // Rewriting the areas clears a cleaned version stored earlier.
  store::setCleaned(m_db, *second, cleaned_of(areas({"x", "y"})));
  save_session(m_db, second, areas({"b", "a"}), Format::Markdown);
  EXPECT_FALSE(store::getCapture(m_db, *second)->cleaned);

  store::deleteCapture(m_db, *second);
  // Passes the id of the capture just deleted, as a session would that has not noticed. The save
  // must succeed under a different id and hold only the areas given now.
  const auto again = save_session(m_db, second, areas({"b"}), Format::Plain);
  ASSERT_TRUE(again);
  EXPECT_NE(again, second);
  EXPECT_EQ(store::getCapture(m_db, *again)->plainText, "b");

  // Without areas the capture is deleted and no id comes back.
  EXPECT_EQ(save_session(m_db, again, {}, Format::Plain), std::nullopt);
  EXPECT_TRUE(store::listCaptures(m_db).empty());
  // With neither id nor areas there is nothing to delete, and no capture is made.
  EXPECT_EQ(save_session(m_db, std::nullopt, {}, Format::Plain), std::nullopt);
}

}  // namespace
}  // namespace vantu::flows
