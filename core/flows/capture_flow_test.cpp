#include "core/flows/capture_flow.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/base/errors.h"
#include "core/llm/manifest.h"
#include "core/store/captures.h"
#include "core/store/settings.h"
#include "tests/support/capture_parts.h"
#include "tests/support/fake_runner.h"

namespace vantu::flows {
namespace {

using structure::Format;

class RecordingClipboard : public store::Clipboard {
 public:
  std::optional<std::string> refusal;
  QString text;
  QString html;
  void writeText(const QString& t) override {
    if (refusal) throw Error(*refusal);
    text = t;
  }
  void writeHtml(const QString& h, const QString& alternative) override {
    if (refusal) throw Error(*refusal);
    html = h;
    text = alternative;
  }
};

class KeepCapture : public ::testing::Test {
 protected:
  std::optional<store::LastAutoCopy> keep() {
    m_id = keep_capture(m_db, m_part, m_clipboard);
    return store::read_last_auto_copy(m_db);
  }

  QTemporaryDir m_dir;
  store::Database m_db{m_dir.filePath("vantu.db")};
  structure::CapturePart m_part =
      testing::part("2026-03-01T09:00:00.000Z",
                    {testing::heading("Notes"), testing::paragraph("Ship on Friday.")});
  RecordingClipboard m_clipboard;
  std::int64_t m_id = 0;
};

TEST_F(KeepCapture, SavesInTheDefaultFormatAndCopiesIt) {
  store::saveSetting(m_db, store::kDefaultFormatKey, "markdown");
  const auto last = keep();
  const auto record = store::getCapture(m_db, m_id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->kind, store::kKindCapture);
  EXPECT_EQ(record->format, Format::Markdown);
  EXPECT_EQ(m_clipboard.text, "# Notes\n\nShip on Friday.");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->id, m_id);
  EXPECT_EQ(last->outcome, "copied");
  EXPECT_EQ(last->message, std::nullopt);
}

TEST_F(KeepCapture, WithCleanersChosenTheCopyWaitsForTheCleaning) {
  store::saveSetting(m_db, store::kCleanersKey, json::Json::array({"secrets"}));
  const auto last = keep();
  EXPECT_TRUE(store::getCapture(m_db, m_id));
  EXPECT_EQ(m_clipboard.text, "");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->outcome, "cleaning");
}

TEST_F(KeepCapture, ARefusedCopyIsRecordedAndTheCaptureStays) {
  m_clipboard.refusal = "the clipboard is owned by another program";
  const auto last = keep();
  EXPECT_TRUE(store::getCapture(m_db, m_id));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->outcome, "clipboard");
  EXPECT_EQ(last->message,
            "The clipboard refused the copy: the clipboard is owned by another program");
}

TEST(StructureSelection, StampsThePartWithThisSystemAndTheModel) {
  ocr::SelectionResult selection;
  selection.lines = {{"Hello there", {0.1, 0.1, 0.5, 0.1}, 0.9}};
  selection.width = 200;
  selection.height = 50;
  vantu::testing::FakeRunner runner([](const llm::ModelRequest&) {
    return QStringLiteral(R"({"blocks":[{"type":"paragraph","lineIds":[0]}],"dropped":[]})");
  });
  const structure::CapturePart part = structure_selection(selection, runner);
  ASSERT_EQ(runner.requests.size(), 1u);
  EXPECT_EQ(part.meta.os, "linux");
  EXPECT_EQ(part.meta.modelId, QString::fromStdString(llm::manifest().id));
  EXPECT_EQ(part.meta.wordCount, 2);
}

}  // namespace
}  // namespace vantu::flows
