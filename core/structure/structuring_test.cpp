/*
 * Drives structuring with a fake runner whose answers are scripted by each test, and counts its
 * recorded requests to see how often the model was asked. The tests cover a retry that succeeds,
 * two failures, a stop, a selection without lines, and the meta record built directly from an
 * answer.
 */
#include "core/structure/structuring.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimeZone>

#include "core/base/errors.h"
#include "core/structure/structure_errors.h"
#include "tests/support/fake_runner.h"
#include "tests/support/qstring_printer.h"

namespace vantu::structure {
namespace {

ocr::SelectionResult selection(const QStringList& texts) {
  ocr::SelectionResult result;
  for (const auto& text : texts) {
    const double y = 0.2 * double(result.lines.size());
    result.lines.push_back(ocr::OcrLineOut{text, ocr::OcrBox{0.1, y, 0.6, 0.05}, 0.9});
  }
  result.width = 640;
  result.height = 200;
  return result;
}

llm::ModelStatus model() {
  return llm::ModelStatus{llm::ModelState::Ready, "qwen3-4b-instruct", "2507", 1, {}};
}

using vantu::testing::FakeRunner;

const QString kAnswer = QStringLiteral(
    R"({"blocks":[{"type":"heading","lineIds":[0]},{"type":"list","lineIds":[1,2]}],)"
    R"("dropped":[]})");

TEST(Structuring, RetriesAFailedRunWithTheSameRequest) {
  FakeRunner runner;
  // The script below reads this list while it answers. It relies on the fake runner recording a
  // request before calling the script, so the size is already 1 during the first run.
  const auto& calls = runner.requests;
  runner.answer = [&](const llm::ModelRequest&) -> QString {
    if (calls.size() == 1) throw Error("The model runtime failed: out of memory");
    // The text around the JSON has to be removed by the cleaning step before the answer can be
    // parsed.
    return "\n " + kAnswer + "\n[end of text]\n";
  };
  const CapturePart part =
      structureCapture(selection({"Groceries", "- milk", "- two eggs"}), "linux", model(), runner);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].prompt, calls[1].prompt);
  EXPECT_EQ(calls[0].schema, calls[1].schema);
  EXPECT_EQ(calls[0].args, calls[1].args);
  EXPECT_TRUE(calls[0].prompt.contains("\n1\t0.100,0.200,0.050\t- milk\n"));
  EXPECT_TRUE(calls[0].schema.contains(R"("enum":[0,1,2])"));

  ASSERT_EQ(part.blocks.size(), 2u);
  EXPECT_EQ(part.blocks[1].lines[1].text, "- two eggs");
  // The heading has one word. The list has three, "milk" and "two eggs", because the markers
  // aren't counted although the lines keep them in their text.
  EXPECT_EQ(part.meta.wordCount, 1 + 3);
  EXPECT_EQ(part.meta.lineCount, 3);
  EXPECT_EQ(part.meta.blockCount, 2);
  EXPECT_EQ(part.meta.os, "linux");
  EXPECT_EQ(part.meta.modelId, "qwen3-4b-instruct");
  EXPECT_EQ(part.meta.modelVersion, "2507");
  // The capture time is the current time, so only its form can be checked.
  EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)")
                  .match(part.meta.capturedAt)
                  .hasMatch())
      << part.meta.capturedAt.toStdString();
  EXPECT_FALSE(part.meta.source.has_value());
}

TEST(Structuring, GivesUpAfterTwoFailuresWithTheLastCause) {
  int asked = 0;
  FakeRunner runner([&](const llm::ModelRequest&) {
    return ++asked == 1 ? kAnswer : QStringLiteral("not json");
  });
  const std::vector<InputLine> lines = {{0, "only line", {}, std::nullopt}};
  try {
    structureLines(lines, runner, StructureContext{});
    // Reached only when nothing was thrown; without it the test would pass silently.
    ADD_FAILURE() << "structured";
  } catch (const StructureFailedError& e) {
    EXPECT_EQ(e.name(), "StructureFailedError");
    EXPECT_EQ(e.message(), "Couldn't structure this capture. Nothing was copied.");
    try {
      std::rethrow_exception(e.cause());
    } catch (const StructureError& cause) {
      EXPECT_EQ(cause.code(), "invalid_json");
    }
  }
  EXPECT_EQ(asked, 2);
}

TEST(Structuring, AStopEndsStructuringWithoutAskingAgain) {
  std::stop_source stop;
  FakeRunner runner([&](const llm::ModelRequest&) -> QString {
    // The stop is requested before the throw, so structuring already sees it when it catches the
    // error and passes StoppedError on unwrapped.
    stop.request_stop();
    throw StoppedError();
  });
  const std::vector<InputLine> lines = {{0, "only line", {}, std::nullopt}};
  EXPECT_THROW(structureLines(lines, runner, StructureContext{}, stop.get_token()), StoppedError);
  EXPECT_EQ(runner.requests.size(), 1u);
}

TEST(Structuring, NoTextNeverRunsTheModel) {
  FakeRunner runner([](const llm::ModelRequest&) { return kAnswer; });
  try {
    structureCapture(selection({}), "linux", model(), runner);
    ADD_FAILURE() << "structured";
  } catch (const NoTextError& e) {
    EXPECT_EQ(e.name(), "NoTextError");
    EXPECT_EQ(e.message(), "No text found in this selection");
  }
  EXPECT_TRUE(runner.requests.empty());
}

TEST(Structuring, PartMetaAndTimestamp) {
  // The zone is 3600 seconds ahead of UTC, so 06:50:01.123 becomes 05:50:01.123.
  const QDateTime at(QDate(2026, 12, 15), QTime(6, 50, 1, 123), QTimeZone(3600));
  EXPECT_EQ(iso_timestamp(at), "2026-12-15T05:50:01.123Z");
  // The ids start at 7, as they need only match those in the answer, not the positions.
  const std::vector<InputLine> lines = {{7, "Fri-", {}, 0.5}, {8, "day  off", {}, std::nullopt}};
  const CapturePart part =
      buildCapturePart(lines, R"({"blocks":[{"type":"paragraph","lineIds":[7,8]}],"dropped":[]})",
                       StructureContext{at, "linux", "m", "v"});
  // "Fri-" and "day  off" count 1 + 2 words, less one because the hyphen repair makes "Friday" a
  // single word. The line count still has both lines.
  EXPECT_EQ(part.meta.wordCount, 2);
  EXPECT_EQ(part.meta.lineCount, 2);
  EXPECT_EQ(part.meta.blockCount, 1);
  EXPECT_EQ(part.meta.capturedAt, "2026-12-15T05:50:01.123Z");
}

}  // namespace
}  // namespace vantu::structure
