// The store under crashes and concurrency, with real processes on a real file: a writer killed
// with SIGKILL at random moments (while opening, migrating or committing) never loses a capture
// whose save had returned and never leaves a damaged file; two writers at once both succeed.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlQuery>
#include <QVariant>
#include <random>
#include <set>

#include "core/store/captures.h"
#include "core/store/database.h"
#include "tests/support/build_speed.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::store {
namespace {

// The ids a writer reported: complete lines only, since a kill may cut the last one.
std::vector<std::int64_t> reported_ids(const QByteArray& out) {
  std::vector<std::int64_t> ids;
  for (const QByteArray& line : out.split('\n').mid(0, out.count('\n'))) {
    bool ok = false;
    ids.push_back(line.toLongLong(&ok));
    EXPECT_TRUE(ok) << line.toStdString();
  }
  return ids;
}

QString integrity(Database& db) {
  QSqlQuery check = db.query("PRAGMA integrity_check");
  return check.next() ? check.value(0).toString() : QString();
}

std::set<std::int64_t> stored_ids(Database& db) {
  std::set<std::int64_t> ids;
  QSqlQuery rows = db.query("SELECT id FROM captures");
  while (rows.next()) ids.insert(rows.value(0).toLongLong());
  return ids;
}

TEST(StoreReliability, KilledWritersLoseNoReturnedSaveAndLeaveAnIntactFile) {
  testing::XdgSandbox sandbox;
  std::random_device seed_source;
  const unsigned seed = seed_source();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Up to 400 ms reaches well into the saves of an optimised writer; a slower build starts and
  // saves slower, so its moments spread further to reach the same stages.
  std::uniform_int_distribution<int> moment_ms(
      5, int(testing::scaled_to_build(std::chrono::milliseconds(400)).count()));

  std::vector<std::int64_t> returned;
  for (int round = 0; round < 20; ++round) {
    QProcess writer;
    writer.start(STORE_WRITER, {"0"});
    ASSERT_TRUE(writer.waitForStarted());
    writer.waitForFinished(moment_ms(random));  // returns early only if the writer failed
    ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished());
    const std::vector<std::int64_t> ids = reported_ids(writer.readAllStandardOutput());
    returned.insert(returned.end(), ids.begin(), ids.end());
  }

  Database db(Database::default_path());
  EXPECT_EQ(integrity(db), "ok");
  const std::set<std::int64_t> stored = stored_ids(db);
  for (const std::int64_t id : returned) EXPECT_TRUE(stored.contains(id)) << "capture " << id;
  EXPECT_GT(returned.size(), 20u) << "the writers should have saved something";
  // Every row that survived reads back whole.
  EXPECT_EQ(listCaptures(db, {}, false, 1'000'000).size(), stored.size());
}

TEST(StoreReliability, TwoProcessesSavingAtOnceOnANewFileBothSucceed) {
  testing::XdgSandbox sandbox;
  constexpr int kEach = 150;
  QProcess first;
  QProcess second;
  first.start(STORE_WRITER, {QString::number(kEach)});
  second.start(STORE_WRITER, {QString::number(kEach)});
  ASSERT_TRUE(first.waitForFinished(120'000));
  ASSERT_TRUE(second.waitForFinished(120'000));
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

  std::set<std::int64_t> returned;
  for (QProcess* writer : {&first, &second}) {
    const std::vector<std::int64_t> ids = reported_ids(writer->readAllStandardOutput());
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kEach));
    returned.insert(ids.begin(), ids.end());
  }
  EXPECT_EQ(returned.size(), 2u * kEach);  // no id handed out twice
  Database db(Database::default_path());
  EXPECT_EQ(stored_ids(db), returned);
  EXPECT_EQ(integrity(db), "ok");
}

}  // namespace
}  // namespace vantu::store
