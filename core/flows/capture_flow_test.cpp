/*
 * Tests the two halves of the capture flow separately. The KeepCapture tests save a ready-made
 * part into a database in a temporary directory, then compare the stored record, the recorded copy
 * outcome and what reached the clipboard. The ReadAndStructure tests replace recognition with a
 * lambda or function and the model with scripted answers, so the order of stages can be checked as
 * a plain list of strings.
 */
#include "core/flows/capture_flow.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/base/errors.h"
#include "core/llm/manifest.h"
#include "core/store/captures.h"
#include "core/store/settings.h"
#include "core/structure/structure_errors.h"
#include "tests/support/capture_parts.h"
#include "tests/support/fake_runner.h"

namespace vantu::flows {
namespace {

using structure::Format;

// Keeps the last write in memory. With `refusal` set, both writes throw before changing anything,
// so `text` and `html` still show what was there before the refused copy.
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
    // The plain alternative lands in `text` as well, so a check of `text` holds whichever of the
    // two writes the copy used.
    text = alternative;
  }
};

class KeepCapture : public ::testing::Test {
 protected:
  // Returns the outcome as read back from the database, not a value handed over in memory, so each
  // test also covers its storing and parsing. The id stays in m_id for looking up the capture.
  std::optional<store::LastAutoCopy> keep() {
    m_id = keep_capture(m_db, m_part, m_clipboard);
    return store::read_last_auto_copy(m_db);
  }

  QTemporaryDir m_dir;
  // Declared after m_dir because the path comes from it; members are destroyed in reverse order,
  // so the database goes before its directory is removed.
  store::Database m_db{m_dir.filePath("vantu.db")};
  structure::CapturePart m_part =
      testing::part("2026-03-01T09:00:00.000Z",
                    {testing::heading("Notes"), testing::paragraph("Ship on Friday.")});
  RecordingClipboard m_clipboard;
  std::int64_t m_id = 0;
};

TEST_F(KeepCapture, SavesInTheDefaultFormatAndCopiesIt) {
  // Markdown is set so that the heading shows in the copied text: "Notes" becomes "# Notes", then
  // a blank line, then the paragraph.
  store::saveSetting(m_db, store::kDefaultFormatKey, "markdown");
  const auto last = keep();
  const auto record = store::getCapture(m_db, m_id);
  // Stops the test here when there is no record, since the next lines dereference it.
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
  // Still the initial empty text: with a cleaner chosen, keep_capture saves the part but never
  // calls the clipboard.
  EXPECT_EQ(m_clipboard.text, "");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->outcome, "cleaning");
}

TEST_F(KeepCapture, ARefusedCopyIsRecordedAndTheCaptureStays) {
  m_clipboard.refusal = "the clipboard is owned by another program";
  const auto last = keep();
  EXPECT_TRUE(store::getCapture(m_db, m_id));
  ASSERT_TRUE(last);
  // The outcome is the reason for the refusal, and the message puts a fixed sentence before the
  // clipboard's own text.
  EXPECT_EQ(last->outcome, "clipboard");
  EXPECT_EQ(last->message,
            "The clipboard refused the copy: the clipboard is owned by another program");
}

// The selection of one line of text, as recognition gives it.
ocr::SelectionResult one_line() {
  ocr::SelectionResult selection;
  selection.lines = {{"Hello there", {0.1, 0.1, 0.5, 0.1}, 0.9}};
  selection.width = 200;
  selection.height = 50;
  return selection;
}

// Passes each run to `inner` and logs "answered" once it has its answer.
class AnswerLog : public llm::ModelRunner {
 public:
  // Both references must outlive this object; the tests keep the runner and the log as locals
  // declared before it.
  AnswerLog(llm::ModelRunner& inner, std::vector<std::string>& log) : m_inner(inner), m_log(log) {}
  QString run(const llm::ModelRequest& request, std::stop_token stop) override {
    QString out = m_inner.run(request, std::move(stop));
    m_log.push_back("answered");
    return out;
  }

 private:
  llm::ModelRunner& m_inner;
  std::vector<std::string>& m_log;
};

// A valid answer for one_line(): its single line has index 0 and goes into one paragraph, with
// nothing dropped.
constexpr char kParagraph[] = R"({"blocks":[{"type":"paragraph","lineIds":[0]}],"dropped":[]})";

TEST(ReadAndStructure, StampsThePartWithThisSystemAndTheModel) {
  vantu::testing::FakeRunner runner([](const llm::ModelRequest&) { return kParagraph; });
  const structure::CapturePart part = read_and_structure(one_line, runner);
  ASSERT_EQ(runner.requests.size(), 1u);
  // The expected name is that of a Linux build, as kOsName is fixed when the program is built.
  EXPECT_EQ(part.meta.os, "linux");
  EXPECT_EQ(part.meta.modelId, QString::fromStdString(llm::manifest().id));
  // "Hello there" counts as two words.
  EXPECT_EQ(part.meta.wordCount, 2);
}

// Each stage is told as it begins: the text is read after "reading" is told, the model loads and
// then lays the lines out, and a second attempt loads again.
TEST(ReadAndStructure, TellsEachStageAsItBegins) {
  struct Case {
    const char* name;
    // One answer for each model request, in order. "not json" cannot be parsed, so structuring
    // asks again and takes the second.
    std::vector<QString> answers;
    std::vector<std::string> stages;
  };
  const Case cases[] = {
      {"first answer checks out",
       {kParagraph},
       {"reading", "recognised", "loading-model", "laying-out", "answered"}},
      {"second attempt",
       {"not json", kParagraph},
       {"reading", "recognised", "loading-model", "laying-out", "answered", "loading-model",
        "laying-out", "answered"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    std::size_t next = 0;
    vantu::testing::FakeRunner runner(
        [&](const llm::ModelRequest&) { return c.answers.at(next++); });
    // read_and_structure puts its stage reporting around this runner, so "answered" shows when the
    // inner run ends relative to the stages: after "laying-out", and before the "loading-model" of
    // a second attempt.
    AnswerLog logged(runner, log);
    const auto recognise = [&] {
      log.push_back("recognised");
      return one_line();
    };
    read_and_structure(recognise, logged, {},
                       [&](CaptureStage stage) { log.push_back(stage_name(stage)); });
    EXPECT_EQ(log, c.stages);
  }
}

// An area without text never reaches the model: recognition is the only stage told.
TEST(ReadAndStructure, AnAreaWithoutTextTellsOnlyTheReading) {
  vantu::testing::FakeRunner runner;
  std::vector<std::string> stages;
  // The selection has no lines, so NoTextError comes after "reading" was told and before the
  // runner is used, which the empty request list confirms.
  EXPECT_THROW(read_and_structure([] { return ocr::SelectionResult{}; }, runner, {},
                                  [&](CaptureStage stage) { stages.push_back(stage_name(stage)); }),
               structure::NoTextError);
  EXPECT_EQ(stages, std::vector<std::string>{"reading"});
  EXPECT_TRUE(runner.requests.empty());
}

}  // namespace
}  // namespace vantu::flows
