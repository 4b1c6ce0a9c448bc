/*
 * Runs cleanCapture and cleanedVersion through the real cleaning pipeline and a real database,
 * with only the model replaced by FakeRunner. Each test starts from one stored capture whose text
 * holds a password, then compares the returned record with what the row holds afterwards. The
 * runner's scripted reply decides whether a cleaning succeeds, fails or is stopped halfway.
 */
#include "core/store/clean_capture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/base/errors.h"
#include "core/cleaners/cleaner_errors.h"
#include "core/cleaners/pipeline.h"
#include "core/store/captures.h"
#include "core/structure/renderers.h"
#include "core/structure/tree_json.h"
#include "tests/support/capture_parts.h"
#include "tests/support/fake_runner.h"

namespace vantu::store {
namespace {

using vantu::testing::FakeRunner;

// The detection passes find nothing; the secret is found by its pattern alone.
FakeRunner nothing_found() {
  return FakeRunner([](const llm::ModelRequest&) { return QString(R"({"found":[]})"); });
}

// m_record is a copy read once in SetUp. It does not follow later changes to the row, so tests can
// use it as the original to compare with, even after the row is deleted.
class CleanCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_id = saveCapture(m_db,
                       testing::text_capture("2026-02-01T10:00:00.000Z",
                                             "Log in with password: pink-Meadow4 today."),
                       Format::Plain);
    m_record = *getCapture(m_db, m_id);
  }

  QTemporaryDir m_dir;
  Database m_db{m_dir.filePath("vantu.db")};
  std::int64_t m_id = 0;
  CaptureRecord m_record;
};

TEST_F(CleanCaptureTest, StoresTheCleanedVersionBesideTheUntouchedOriginal) {
  FakeRunner runner = nothing_found();
  const CaptureRecord cleaned = cleanCapture(m_db, m_record, {"secrets"}, runner);
  ASSERT_TRUE(cleaned.cleaned);
  EXPECT_EQ(cleaned.cleaned->cleaners, QStringList{"secrets"});
  EXPECT_EQ(cleaned.cleaned->parts[0].blocks[0].lines[0].text,
            "Log in with password: [password] today.");
  EXPECT_EQ(cleaned.cleaned->report["replaced"], (json::Json{{"password", 1}}));
  EXPECT_TRUE(cleaned.cleaned->at.endsWith('Z'));

  // Reads the row again, so the checks cover what was stored and not just the record that was
  // returned.
  const CaptureRecord stored = *getCapture(m_db, m_id);
  EXPECT_EQ(structure::tree_json(stored.parts), structure::tree_json(m_record.parts));
  EXPECT_EQ(stored.plainText, m_record.plainText);
  ASSERT_TRUE(stored.cleaned);
  EXPECT_EQ(structure::clean_json(*stored.cleaned), structure::clean_json(*cleaned.cleaned));

  // No cleaners: the cleaned version goes, the original stays.
  const CaptureRecord cleared = cleanCapture(m_db, stored, {}, runner);
  // Both the returned record and the row must have lost the version, since cleanCapture clears
  // them in separate steps.
  EXPECT_FALSE(cleared.cleaned);
  EXPECT_FALSE(getCapture(m_db, m_id)->cleaned);
}

TEST_F(CleanCaptureTest, AFailureOrAStopLeavesTheEarlierVersion) {
  FakeRunner runner = nothing_found();
  const CaptureRecord first = cleanCapture(m_db, m_record, {"secrets"}, runner);
  // Kept as JSON text, so the comparison at the end covers the whole earlier version, including
  // its time; a rewrite with equal content could still show there.
  const QString stored_before = structure::clean_json(*getCapture(m_db, m_id)->cleaned);

  // The reply "no" is not JSON, so the detection pass cannot read it and the cleaning throws
  // before anything is stored.
  FakeRunner unreadable([](const llm::ModelRequest&) { return QString("no"); });
  EXPECT_THROW(cleanCapture(m_db, first, {"secrets"}, unreadable), cleaners::CleanerError);

  std::stop_source stop;
  // Requests the stop from inside the model call, when cleaning is already under way. The reply
  // itself is readable, so the StoppedError can only come from the stop.
  FakeRunner stopping([&stop](const llm::ModelRequest&) {
    stop.request_stop();
    return QString(R"({"found":[]})");
  });
  EXPECT_THROW(cleanCapture(m_db, first, {"secrets"}, stopping, {}, stop.get_token()),
               StoppedError);

  const CaptureRecord after = *getCapture(m_db, m_id);
  EXPECT_EQ(structure::clean_json(*after.cleaned), stored_before);
  EXPECT_EQ(structure::tree_json(after.parts), structure::tree_json(m_record.parts));
}

TEST_F(CleanCaptureTest, ACleanedVersionOfPartsStoresNothing) {
  FakeRunner runner = nothing_found();
  const structure::CleanedVersion version = cleanedVersion(m_record.parts, {"secrets"}, runner);
  EXPECT_EQ(version.cleaners, QStringList{"secrets"});
  EXPECT_EQ(version.report["replaced"], (json::Json{{"password", 1}}));
  ASSERT_EQ(version.parts.size(), 1u);
  EXPECT_EQ(structure::renderParts(version.parts, Format::Plain).text,
            "Log in with password: [password] today.");
  // An unreadable time would parse to an invalid QDateTime; the string is printed to show what was
  // produced.
  EXPECT_TRUE(QDateTime::fromString(version.at, Qt::ISODateWithMs).isValid())
      << version.at.toStdString();
  EXPECT_FALSE(getCapture(m_db, m_id)->cleaned);
}

TEST_F(CleanCaptureTest, ARecordWhoseRowIsGoneStillGetsItsVersion) {
  // With the row gone, setCleaned changes nothing and getCapture finds nothing, which leads
  // cleanCapture to its last path: the given record with the new version added.
  deleteCapture(m_db, m_id);
  FakeRunner runner = nothing_found();
  const CaptureRecord cleaned = cleanCapture(m_db, m_record, {"secrets"}, runner);
  ASSERT_TRUE(cleaned.cleaned);
  EXPECT_EQ(cleaned.id, m_id);
  EXPECT_EQ(cleaned.cleaned->parts[0].blocks[0].lines[0].text,
            "Log in with password: [password] today.");
}

}  // namespace
}  // namespace vantu::store
