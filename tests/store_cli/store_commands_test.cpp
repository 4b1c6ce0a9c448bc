// vantu-cli captures ... and settings ..., run as the real program on a store filled here, and
// the saving of vantu-cli capture (real recognition tool, runner stand-in).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "core/base/json.h"
#include "core/store/captures.h"
#include "core/store/record_views.h"
#include "core/store/settings.h"
#include "tests/support/capture_parts.h"
#include "tests/support/fake_model.h"
#include "tests/support/standin_runner.h"
#include "tests/support/vantu_cli.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::store {
namespace {

using testing::heading;
using testing::paragraph;
using testing::part;
using testing::text_capture;

using testing::vantu_cli;

// Pads the day to two digits, so day(3) is "2026-02-03T10:00:00.000Z". The fixed width makes the
// order of these texts the order of the dates. n has to stay within 1 to 28 to name a real day of
// February 2026.
QString day(int n) { return QString("2026-02-%1T10:00:00.000Z").arg(n, 2, 10, QChar('0')); }

// The fixture keeps its own connection open while the commands run as separate processes on the
// same file. A test can therefore prepare rows through m_db, run a command and read back through
// m_db what that command committed.
class StoreCommands : public ::testing::Test {
 protected:
  // Three captures: a pinned note, a document with a cleaned version, a percent sign.
  void SetUp() override {
    // The title and the body differ on purpose: the list shows "Team notes", while "review" occurs
    // only in the paragraph, so a search that finds this note has looked beyond the title.
    m_note = saveCapture(m_db, {part(day(1), {heading("Team notes"), paragraph("Budget review")})},
                         Format::Markdown);
    setPinned(m_db, m_note, true);
    m_document = saveCapture(m_db, text_capture(day(2), "Call Ann on Friday"), Format::Plain,
                             kKindDocument, "call.txt");
    // The cleaned version is stored beside the original and differs from it in one word, "[name]"
    // for "Ann", so the output of show tells which of the two was printed. Its time, day 3, must
    // not replace day 2 in the list.
    CleanedVersion cleaned;
    cleaned.cleaners = {"personal"};
    cleaned.parts = text_capture(day(2), "Call [name] on Friday");
    cleaned.report = json::Json::object();
    cleaned.at = day(3);
    setCleaned(m_db, m_document, cleaned);
    m_percent = saveCapture(m_db, text_capture(day(3), "Growth of 100% in review"), Format::Rich);
  }

  // Must stay declared before m_db: members are built in this order, and default_path() is asked
  // while m_db is being built. On the way out the database closes first, while the sandbox still
  // exists.
  testing::XdgSandbox m_sandbox;
  Database m_db{Database::default_path()};
  std::int64_t m_note = 0;
  std::int64_t m_document = 0;
  std::int64_t m_percent = 0;
};

TEST_F(StoreCommands, ListPrintsTheTimelineOrItsRecords) {
  // Builds one expected row of four tab-separated fields. The three texts are put in by a single
  // arg call, which does not search inserted text for place markers, so the percent sign in a
  // title stays as it is.
  const auto line = [](std::int64_t id, int n, const char* kind, const char* title) {
    return QString("%1\t%2\t%3\t%4\n").arg(id).arg(day(n), kind, title);
  };
  // Rows are expected newest first, which is why --limit 1 gives the capture of day 3. "REVIEW"
  // finds two captures that hold it in lower case, so case is ignored, and "0%" is found inside
  // "100%".
  const struct {
    QStringList args;
    QString out;
  } cases[] = {
      {{},
       line(m_percent, 3, "capture", "Growth of 100% in review") +
           line(m_document, 2, "document", "call.txt") + line(m_note, 1, "capture", "Team notes")},
      {{"--search", "REVIEW"},
       line(m_percent, 3, "capture", "Growth of 100% in review") +
           line(m_note, 1, "capture", "Team notes")},
      {{"--search", "0%"}, line(m_percent, 3, "capture", "Growth of 100% in review")},
      {{"--pinned"}, line(m_note, 1, "capture", "Team notes")},
      {{"--limit", "1"}, line(m_percent, 3, "capture", "Growth of 100% in review")},
  };
  for (const auto& c : cases) {
    const auto result = vantu_cli(QStringList{"captures", "list"} + c.args);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, c.out) << c.args.join(' ').toStdString();
  }

  // The title here is "call.txt", so "friday" can only match the text. The output is compared as
  // parsed JSON, which leaves spacing out of the comparison.
  const auto listed = vantu_cli({"captures", "list", "--json", "--search", "friday"});
  ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
  EXPECT_EQ(json::parse(listed.out.toStdString()),
            json::Json::array({record_view(*getCapture(m_db, m_document))}));

  // The value may also be attached with an equals sign; one line break in the output means one
  // row.
  EXPECT_EQ(vantu_cli({"captures", "list", "--limit=1"}).out.count('\n'), 1);
}

// A row that another program wrote does not hide the others: they are listed, it is named.
TEST_F(StoreCommands, ListNamesARowItCannotReadAndListsTheRest) {
  // This is valid JSON with the wrong shape: the part has a meta but no blocks, so parsing
  // succeeds and reading the record fails.
  m_db.execute("UPDATE captures SET tree_json = ? WHERE id = ?",
               {"[{\"meta\":{}}]", qint64(m_note)});
  // 100001 brackets are opened and closed again. The limit is 512 levels, so the bracket at byte
  // 513 is the one refused, long before the end of the text. Only the cleaned version is damaged,
  // yet the whole row counts as unreadable.
  m_db.execute("UPDATE captures SET clean_json = ? WHERE id = ?",
               {"[" + QString(100000, '[') + QString(100000, ']') + "]", qint64(m_document)});
  const auto result = vantu_cli({"captures", "list"});
  // The status is 1 even though a row was printed, so a script can tell that the list is
  // incomplete.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            QString("%1\t%2\tcapture\tGrowth of 100% in review\n").arg(m_percent).arg(day(3)));
  // The messages follow the order of the list, newest first: the document of day 2 comes before
  // the note of day 1.
  EXPECT_EQ(result.err,
            QString("capture %1 cannot be read: nesting too deep: more than 512 levels of arrays "
                    "and objects at byte 513\ncapture %2 cannot be read: parts[0].blocks is "
                    "missing\n")
                .arg(m_document)
                .arg(m_note));
  const auto shown = vantu_cli({"captures", "show", QString::number(m_note)});
  EXPECT_EQ(shown.status, 1);
  EXPECT_EQ(shown.err,
            QString("capture %1 cannot be read: parts[0].blocks is missing\n").arg(m_note));
}

// A wrong command line ends with status 2, nothing on standard output, and the reason above the
// usage of that one subcommand. Status 1 is left for well-formed commands that fail while running.
TEST_F(StoreCommands, UsageErrorsSayWhatIsWrongAboveTheUsage) {
  const QString list_usage =
      "usage: vantu-cli captures list [--search TEXT] [--pinned] [--limit N] [--json]\n";
  const QString show_usage =
      "usage: vantu-cli captures show ID [--format plain|rich|markdown|visual] "
      "[--version cleaned|original]\n";
  // The two bad limits lie on either side of the range: 0 is just below 1, and 99999999999 is
  // above 2147483647, the largest 32-bit int. "-3" has to be reported as a bad ID, not as an
  // unknown option.
  const struct {
    QStringList args;
    QString err;
  } cases[] = {
      {{"captures", "list", "--limit", "0"},
       "vantu-cli captures list: --limit must be a whole number from 1 to 2147483647, not \"0\"\n" +
           list_usage},
      {{"captures", "list", "--limit", "99999999999"},
       "vantu-cli captures list: --limit must be a whole number from 1 to 2147483647, not "
       "\"99999999999\"\n" +
           list_usage},
      {{"captures", "list", "--limit"},
       "vantu-cli captures list: Missing value after '--limit'.\n" + list_usage},
      {{"captures", "list", "--sort"},
       "vantu-cli captures list: Unknown option 'sort'.\n" + list_usage},
      {{"captures", "list", "extra"},
       "vantu-cli captures list: unexpected argument \"extra\"\n" + list_usage},
      {{"captures", "show"}, "vantu-cli captures show: missing ID\n" + show_usage},
      {{"captures", "show", "1", "--version", "latest"},
       "vantu-cli captures show: --version must be cleaned or original, not \"latest\"\n" +
           show_usage},
      {{"captures", "show", "one"},
       "vantu-cli captures show: ID must be a whole number of 1 or more, not \"one\"\n" +
           show_usage},
      {{"captures", "pin", "-3"},
       "vantu-cli captures pin: ID must be a whole number of 1 or more, not \"-3\"\n"
       "usage: vantu-cli captures pin ID\n"},
      {{"settings", "set", "retentionDays"},
       "vantu-cli settings set: missing VALUE\nusage: vantu-cli settings set KEY VALUE\n"},
      {{"captures", "purge", "now"},
       "vantu-cli captures purge: unexpected argument \"now\"\nusage: vantu-cli captures purge\n"},
  };
  for (const auto& c : cases) {
    const auto result = vantu_cli(c.args);
    EXPECT_EQ(result.status, 2) << c.args.join(' ').toStdString();
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  // None of the refused commands, the pin and the purge among them, has removed a capture.
  EXPECT_EQ(listCaptures(m_db).size(), 3u);
}

TEST_F(StoreCommands, ShowPrintsWhatCopyingPutsOnTheClipboard) {
  // Without options, show uses the format each capture was saved in and prefers a cleaned version
  // where there is one. The rich capture prints both clipboard flavours, each under its type. The
  // last case also puts an option before the ID.
  const struct {
    QStringList args;
    QString out;
  } cases[] = {
      {{QString::number(m_note)}, "# Team notes\n\nBudget review\n"},  // the saved format
      {{QString::number(m_note), "--format", "plain"}, "Team notes\n\nBudget review\n"},
      {{QString::number(m_percent)},
       "text/html:\n<p>Growth of 100% in review</p>\ntext/plain:\nGrowth of 100% in review\n"},
      {{QString::number(m_document)}, "Call [name] on Friday\n"},
      {{"--version", "original", QString::number(m_document)}, "Call Ann on Friday\n"},
  };
  for (const auto& c : cases) {
    const auto result = vantu_cli(QStringList{"captures", "show"} + c.args);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, c.out) << c.args.join(' ').toStdString();
  }
  // 99 is a valid ID that the fixture never hands out, so this is a failure with status 1 and
  // without the usage text.
  const auto missing = vantu_cli({"captures", "show", "99"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "No capture with id 99.\n");
}

TEST_F(StoreCommands, PinDeleteAndPurgeChangeTheStore) {
  // The pin moves from the note to the percent capture, and the purge below relies on that.
  EXPECT_EQ(vantu_cli({"captures", "unpin", QString::number(m_note)}).status, 0);
  EXPECT_EQ(vantu_cli({"captures", "pin", QString::number(m_percent)}).status, 0);
  EXPECT_FALSE(getCapture(m_db, m_note)->pinned);
  EXPECT_TRUE(getCapture(m_db, m_percent)->pinned);

  EXPECT_EQ(vantu_cli({"captures", "delete", QString::number(m_note)}).status, 0);
  EXPECT_EQ(getCapture(m_db, m_note), std::nullopt);
  // Deleting twice is an error, not a silent success.
  const auto again = vantu_cli({"captures", "delete", QString::number(m_note)});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, QString("No capture with id %1.\n").arg(m_note));

  // The captures are from February 2026: the stored retention decides what goes.
  saveSetting(m_db, kRetentionDaysKey, 0);
  // A retention of 0 days means that nothing expires, however old it is.
  EXPECT_EQ(vantu_cli({"captures", "purge"}).out, "0\n");
  saveSetting(m_db, kRetentionDaysKey, 7);
  EXPECT_EQ(vantu_cli({"captures", "purge"}).out, "1\n");  // the pinned one stays
  // With the note deleted and the percent capture pinned, the document was the one row left to
  // purge, hence the count of 1.
  EXPECT_EQ(getCapture(m_db, m_document), std::nullopt);
  EXPECT_TRUE(getCapture(m_db, m_percent));
}

// Each value is set by one run and read by another, so what get prints has been through the store.
// "tone, secrets,tone" comes back as "secrets,tone": spaces trimmed, the duplicate dropped, the
// order that of the catalogue.
TEST_F(StoreCommands, SettingsAreReadAsTheAppReadsThemAndCheckedBeforeSaving) {
  const struct {
    const char* key;
    const char* value;  // nullptr: not set, the default shows
    const char* shown;
  } cases[] = {
      {"captureShortcut", nullptr, "Control+Shift+G"},
      {"retentionDays", "90", "90"},
      {"cleaners", "tone, secrets,tone", "secrets,tone"},
      {"launchAtLogin", "true", "true"},
      {"lastRegion", R"({"x":1,"y":2,"w":3,"h":4,"viewW":800,"viewH":600})",
       R"({"x":1,"y":2,"w":3,"h":4,"viewW":800,"viewH":600})"},
      {"lastAutoCopy", nullptr, "null"},
      {"onboarded", nullptr, "false"},
  };
  for (const auto& c : cases) {
    if (c.value) {
      const auto set = vantu_cli({"settings", "set", c.key, c.value});
      EXPECT_EQ(set.status, 0) << set.err.toStdString();
    }
    const auto get = vantu_cli({"settings", "get", c.key});
    EXPECT_EQ(get.status, 0) << get.err.toStdString();
    EXPECT_EQ(get.out, QString(c.shown) + "\n") << c.key;
  }
  // The tidied list is what is stored, not just how get displays it.
  EXPECT_EQ(readSetting(m_db, kCleanersKey), "secrets,tone");

  const auto refused = vantu_cli({"settings", "set", "defaultFormat", "html"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "\"html\" is not a format. Use plain, rich, markdown or visual.\n");
  // The key was never set before, so a refused value must leave no row at all.
  EXPECT_EQ(readSetting(m_db, kDefaultFormatKey), std::nullopt);
  const auto unknown = vantu_cli({"settings", "get", "theme"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(unknown.err.startsWith("Unknown setting \"theme\".")) << unknown.err.toStdString();
}

TEST_F(StoreCommands, LaunchAtLoginSetsTheAutostartEntryWithTheValue) {
  const QString entry = m_sandbox.autostart_entry();
  ASSERT_EQ(vantu_cli({"settings", "set", "launchAtLogin", "true"}).status, 0);
  QFile file(entry);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The line break before Exec ties the match to the start of a line, and the one after vantu
  // makes sure the entry starts the app itself and not vantu-cli.
  EXPECT_TRUE(file.readAll().contains("\nExec=" VANTU_BIN_DIR "/vantu\n"));
  EXPECT_EQ(readSetting(m_db, kLaunchAtLoginKey), "true");

  ASSERT_EQ(vantu_cli({"settings", "set", "launchAtLogin", "false"}).status, 0);
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_EQ(readSetting(m_db, kLaunchAtLoginKey), "false");

  // An entry that cannot be written leaves the stored value as it was.
  ASSERT_TRUE(QDir().mkpath(entry));
  // A directory now stands at the path of the entry, so it cannot be written as a file. The stored
  // value was "false" before, so a "true" saved too early would show below.
  const auto refused = vantu_cli({"settings", "set", "launchAtLogin", "true"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.err.startsWith("cannot write the autostart entry: "))
      << refused.err.toStdString();
  EXPECT_EQ(readSetting(m_db, kLaunchAtLoginKey), "false");
}

// Does not use the fixture: the store has to start empty for the first saved capture to get the id
// 1.
TEST(CaptureCommand, SavesTheCaptureInTheDefaultFormatUnlessToldNot) {
  // QGuiApplication keeps referring to argc and argv for as long as it lives, and it is never
  // deleted here, so they are static. Drawing text on an image needs the application to exist.
  static int argc = 1;
  static char name[] = "store_commands_test";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  testing::XdgSandbox sandbox;
  testing::install_fake_model();
  testing::StandinRunner runner;
  QImage image(700, 160, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter's scope ends before the image is saved, so painting is finished by then. A size
    // in pixels keeps the text equally large whatever the screen resolution.
    QPainter painter(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(30, 60, "Invoices are due on the first Monday.");
    painter.drawText(30, 110, "Send reminders a week before.");
  }
  const QString path = sandbox.root() + "/area.png";
  ASSERT_TRUE(image.save(path));
  Database db(Database::default_path());
  // Markdown differs from the plain format the command prints in, so the record shows that the
  // setting decided how it was saved.
  saveSetting(db, kDefaultFormatKey, "markdown");

  const auto saved = vantu_cli({"capture", path});
  ASSERT_EQ(saved.status, 0) << saved.err.toStdString();
  // The notice goes to standard error, which leaves standard output to the recognised text alone.
  EXPECT_EQ(saved.err, "saved capture 1\n");
  const std::optional<CaptureRecord> record = getCapture(db, 1);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->kind, "capture");
  EXPECT_EQ(record->format, Format::Markdown);
  EXPECT_EQ(record->plainText + "\n", saved.out);  // printed in plain, the default of --format
  EXPECT_TRUE(record->plainText.contains("Invoices")) << record->plainText.toStdString();

  const auto unsaved = vantu_cli({"capture", path, "--no-save"});
  ASSERT_EQ(unsaved.status, 0) << unsaved.err.toStdString();
  EXPECT_EQ(unsaved.err, "");
  // Still the one capture from the first run.
  EXPECT_EQ(listCaptures(db).size(), 1u);
}

}  // namespace
}  // namespace vantu::store
