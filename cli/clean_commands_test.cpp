// vantu-cli clean through the runner stand-in: a stored capture gets a cleaned version beside its
// untouched original; a tree_json file is cleaned without storing anything; a stop stores nothing.
#include <signal.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "core/base/json.h"
#include "core/store/captures.h"
#include "core/store/database.h"
#include "core/structure/tree_json.h"
#include "tests/support/fake_model.h"
#include "tests/support/standin_runner.h"
#include "tests/support/vantu_cli.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu {
namespace {

using testing::vantu_cli;

// One paragraph with one password, one name and one email address, so each kind of detail is
// replaced exactly once.
std::vector<structure::CapturePart> sample_parts() {
  structure::Block paragraph;
  paragraph.type = structure::BlockType::Paragraph;
  const QString text = "Tom Reed logs in with password: pink-Meadow4 and mails tom@example.com.";
  paragraph.lines = {{0, text, text, {0.1, 0.1, 0.8, 0.05}}};
  structure::CaptureMeta meta{1, 1, 1, "2026-12-15T10:00:00.000Z", "linux", "m", "1", std::nullopt};
  return {{{paragraph}, meta}};
}

// The text after secrets, personal and tone: the first two hide the details, and "logs in"
// becoming "signs in" is the rewritten passage.
constexpr char kCleaned[] = "Person A signs in with password: [password] and mails [email].";

// GoogleTest builds a new fixture for each test, so each gets its own sandbox and runner. The
// members exist before SetUp runs, so both are in place when the fake model is installed.
class CleanCommands : public ::testing::Test {
 protected:
  void SetUp() override { testing::install_fake_model(); }

  QTemporaryDir m_dir;
  testing::XdgSandbox m_sandbox;
  testing::StandinRunner m_runner;
};

TEST_F(CleanCommands, CleansAStoredCaptureBesideItsOriginal) {
  std::int64_t id = 0;
  {
    // The inner scope closes this connection before the command opens the database.
    store::Database db(store::Database::default_path());
    id = store::saveCapture(db, sample_parts(), structure::Format::Plain);
  }
  // The ids are given out of order here; the stored list checked below has to come back as
  // secrets, personal, tone.
  const auto result =
      vantu_cli({"clean", QString::number(id), "--cleaners", "personal,secrets,tone"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(result.out, QString(kCleaned) + "\n");
  // Progress lines come first on standard error, so only the end is compared; the 3 details are
  // the password, the name and the email address.
  EXPECT_TRUE(result.err.endsWith("\n3 details hidden · 1 passage rewritten\n"))
      << result.err.toStdString();
  EXPECT_TRUE(result.err.startsWith("Hiding secrets")) << result.err.toStdString();

  store::Database db(store::Database::default_path());
  const auto stored = store::getCapture(db, id);
  ASSERT_TRUE(stored && stored->cleaned);
  EXPECT_EQ(stored->cleaned->cleaners, (QStringList{"secrets", "personal", "tone"}));
  EXPECT_EQ(stored->cleaned->parts[0].blocks[0].lines[0].text, kCleaned);
  EXPECT_EQ(structure::tree_json(stored->parts), structure::tree_json(sample_parts()));

  const auto unknown = vantu_cli({"clean", QString::number(id), "--cleaners", "secrets,polish"});
  // An unknown cleaner is not a UsageError, so the status is 1 and not 2.
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err,
            "Unknown cleaner \"polish\". Choose from: secrets, personal, company, tone, reword.\n");
  EXPECT_EQ(vantu_cli({"clean", "999", "--cleaners", "secrets"}).err,
            "No capture with the id 999\n");
}

TEST_F(CleanCommands, CleansATreeFileWithoutStoring) {
  const QString path = m_dir.filePath("tree.json");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(structure::tree_json(sample_parts()).toUtf8());
  // Closing flushes the file, so the command reads the whole tree.
  file.close();
  const auto result = vantu_cli({"clean", path, "--cleaners", "secrets,personal", "--json"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  const auto cleaned = structure::cleaned_from_json(json::parse(result.out.toStdString()));
  EXPECT_EQ(cleaned.cleaners, (QStringList{"secrets", "personal"}));
  // "logs in" stays because tone was not asked for.
  EXPECT_EQ(cleaned.parts[0].blocks[0].lines[0].text,
            "Person A logs in with password: [password] and mails [email].");
  EXPECT_EQ(cleaned.report["replaced"], (json::Json{{"password", 1}, {"email", 1}, {"name", 1}}));
  store::Database db(store::Database::default_path());
  EXPECT_TRUE(store::listCaptures(db).empty());
}

TEST_F(CleanCommands, CtrlCStopsWithStatus130AndStoresNothing) {
  std::int64_t id = 0;
  {
    store::Database db(store::Database::default_path());
    id = store::saveCapture(db, sample_parts(), structure::Format::Plain);
  }
  // The script's single reply hangs, which keeps the request in flight until the signal arrives.
  m_runner.set_script(json::parse(R"([{"hang": true}])"));
  // Started directly because the test needs the process id to send the signal while the command
  // runs.
  QProcess cli;
  cli.start(VANTU_BIN_DIR "/vantu-cli", {"clean", QString::number(id), "--cleaners", "secrets"});
  ASSERT_TRUE(cli.waitForStarted());
  // The runner is started once the request is built; give it a moment to hang.
  QThread::msleep(1500);
  ::kill(pid_t(cli.processId()), SIGINT);
  ASSERT_TRUE(cli.waitForFinished(30000));
  // 130 comes from a normal exit: the command handles the signal and returns, instead of being
  // killed by it.
  EXPECT_EQ(cli.exitCode(), 130);
  EXPECT_TRUE(
      QString::fromUtf8(cli.readAllStandardError()).endsWith("Stopped. Nothing was copied.\n"));
  store::Database db(store::Database::default_path());
  // The capture itself is still there; only the cleaned version is absent.
  EXPECT_FALSE(store::getCapture(db, id)->cleaned);
}

}  // namespace
}  // namespace vantu
