/*
 * Runs the whole cleaning path on a real database, with small functions in place of the model. The
 * stored text holds one password that a pattern finds, so the model's answer can be empty,
 * unreadable or interrupted by a stop without changing what there is to clean. The tests compare
 * the returned record with the stored row, since the two must agree after a success and the row
 * must not move after a failure.
 */
#include "core/store/clean_capture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/base/errors.h"
#include "core/cleaners/cleaner_errors.h"
#include "core/cleaners/pipeline.h"
#include "core/store/captures.h"
#include "core/structure/layout_request.h"
#include "core/structure/tree_json.h"
#include "tests/support/capture_parts.h"

namespace vantu::store {
namespace {

using cleaners::ModelRun;
using structure::LayoutRequest;

// The detection passes find nothing; the secret is found by its pattern alone.
const ModelRun kNothingFound = [](const LayoutRequest&) { return QString(R"({"found":[]})"); };

class CleanCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_id = saveCapture(m_db,
                       testing::text_capture("2026-02-01T10:00:00.000Z",
                                             "Log in with password: pink-Meadow4 today."),
                       Format::Plain);
    // Read back from the database, so the tests start from a record as a caller would hold it.
    m_record = *getCapture(m_db, m_id);
  }

  // Declared before m_db so that the directory outlives the open connection.
  QTemporaryDir m_dir;
  Database m_db{m_dir.filePath("vantu.db")};
  std::int64_t m_id = 0;
  CaptureRecord m_record;
};

TEST_F(CleanCaptureTest, StoresTheCleanedVersionBesideTheUntouchedOriginal) {
  const CaptureRecord cleaned = cleanCapture(m_db, m_record, {"secrets"}, kNothingFound);
  ASSERT_TRUE(cleaned.cleaned);
  EXPECT_EQ(cleaned.cleaned->cleaners, QStringList{"secrets"});
  EXPECT_EQ(cleaned.cleaned->parts[0].blocks[0].lines[0].text,
            "Log in with password: [password] today.");
  // Counted by kind of secret found, not by cleaner name: one password replaced by the "secrets"
  // cleaner gives {"password": 1}.
  EXPECT_EQ(cleaned.cleaned->report["replaced"], (json::Json{{"password", 1}}));
  EXPECT_TRUE(cleaned.cleaned->at.endsWith('Z'));

  const CaptureRecord stored = *getCapture(m_db, m_id);
  EXPECT_EQ(structure::tree_json(stored.parts), structure::tree_json(m_record.parts));
  EXPECT_EQ(stored.plainText, m_record.plainText);
  ASSERT_TRUE(stored.cleaned);
  EXPECT_EQ(structure::clean_json(*stored.cleaned), structure::clean_json(*cleaned.cleaned));

  // No cleaners: the cleaned version goes, the original stays.
  const CaptureRecord cleared = cleanCapture(m_db, stored, {}, kNothingFound);
  EXPECT_FALSE(cleared.cleaned);
  EXPECT_FALSE(getCapture(m_db, m_id)->cleaned);
}

TEST_F(CleanCaptureTest, AFailureOrAStopLeavesTheEarlierVersion) {
  const CaptureRecord first = cleanCapture(m_db, m_record, {"secrets"}, kNothingFound);
  const QString stored_before = structure::clean_json(*getCapture(m_db, m_id)->cleaned);

  // "no" is not JSON, so the detection answer cannot be read and the cleaning throws before
  // setCleaned is reached.
  const ModelRun unreadable = [](const LayoutRequest&) { return QString("no"); };
  EXPECT_THROW(cleanCapture(m_db, first, {"secrets"}, unreadable), cleaners::CleanerError);

  std::stop_source stop;
  // The stop arrives while the cleaning is already running. The answer itself is valid, so the
  // stop is what ends the run.
  const ModelRun stopping = [&stop](const LayoutRequest&) {
    stop.request_stop();
    return QString(R"({"found":[]})");
  };
  EXPECT_THROW(cleanCapture(m_db, first, {"secrets"}, stopping, {}, stop.get_token()),
               cleaners::CleanAbortedError);

  const CaptureRecord after = *getCapture(m_db, m_id);
  EXPECT_EQ(structure::clean_json(*after.cleaned), stored_before);
  EXPECT_EQ(structure::tree_json(after.parts), structure::tree_json(m_record.parts));
}

TEST_F(CleanCaptureTest, ARecordWhoseRowIsGoneStillGetsItsVersion) {
  // With the row gone, the write has nothing to update and the read-back is empty; the parts still
  // in m_record are enough to build the result.
  deleteCapture(m_db, m_id);
  const CaptureRecord cleaned = cleanCapture(m_db, m_record, {"secrets"}, kNothingFound);
  ASSERT_TRUE(cleaned.cleaned);
  EXPECT_EQ(cleaned.id, m_id);
  EXPECT_EQ(cleaned.cleaned->parts[0].blocks[0].lines[0].text,
            "Log in with password: [password] today.");
}

}  // namespace
}  // namespace vantu::store
