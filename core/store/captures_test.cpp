/*
 * Checks the capture functions against a real SQLite file. CapturesTest gives each of its tests a
 * new temporary directory and database, so ids and row counts start afresh; rows go in through
 * saveCapture and come back through getCapture or listCaptures, to be compared by id or as JSON.
 * The two plain TESTs need no working database: one compares query text, the other points at a
 * path that cannot open. Timestamps are fixed strings or counted back from kNow, so results do not
 * depend on the day of the run.
 */
#include "core/store/captures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <limits>
#include <string>

#include "core/base/errors.h"
#include "core/structure/tree_json.h"
#include "tests/support/capture_parts.h"

namespace vantu::store {
namespace {

using structure::BlockType;
using testing::heading;
using testing::paragraph;
using testing::part;
using testing::text_capture;

// The fixed "now" of the retention tests. Counting 30 days back crosses the 28 days of February
// and lands on 30 January at the same hour.
const QDateTime kNow = QDateTime::fromString("2026-03-01T12:00:00.000Z", Qt::ISODateWithMs);

// Goes through retention_cutoff so that saved times have the same text form as the cut-off they
// are compared with. A row saved at days_ago(90) therefore sits exactly on the 90-day cut-off.
QString days_ago(int days) { return retention_cutoff(days, kNow); }

// Built by hand, without a model or the cleaning pipeline, because these tests only need a version
// whose cleaners, parts, report and time can be stored and compared.
CleanedVersion cleaned_version(const QString& text) {
  CleanedVersion cleaned;
  cleaned.cleaners = {"secrets"};
  cleaned.parts = text_capture("2026-01-01T00:00:00.000Z", text);
  cleaned.report = json::Json{{"secrets", 1}};
  cleaned.at = "2026-01-01T00:01:00.000Z";
  return cleaned;
}

// Keeps the order of the records, so comparing the result checks the sorting as well as which rows
// were found.
std::vector<std::int64_t> ids_of(const std::vector<CaptureRecord>& records) {
  std::vector<std::int64_t> ids;
  for (const CaptureRecord& record : records) ids.push_back(record.id);
  return ids;
}

// The member order matters: m_db takes its path from m_dir, so the directory must be constructed
// first. Destruction runs in reverse, which drops this thread's connection before the directory is
// removed.
class CapturesTest : public ::testing::Test {
 protected:
  // Rows saved without a time all share the default one, so the timeline falls back to the id and
  // lists the last saved first.
  std::int64_t save_text(const QString& text, const QString& at = "2026-02-01T10:00:00.000Z") {
    return saveCapture(m_db, text_capture(at, text), Format::Plain);
  }

  QTemporaryDir m_dir;
  // Constructing the database only keeps the path; the file is created and migrated by the first
  // query a test makes.
  Database m_db{m_dir.filePath("vantu.db")};
};

TEST_F(CapturesTest, SavedSessionReadsBackWithTotalsFromAllParts) {
  const std::vector<CapturePart> parts = {
      part("2026-02-01T10:00:00.000Z",
           {heading("Quarterly plan"), paragraph("We agreed to ship on Friday.")}),
      part("2026-02-01T10:05:00.000Z", {paragraph("Second area")}),
  };
  const std::int64_t id = saveCapture(m_db, parts, Format::Markdown, kKindSession, "notes.pdf");

  const std::optional<CaptureRecord> record = getCapture(m_db, id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->id, id);
  EXPECT_EQ(record->createdAt, "2026-02-01T10:00:00.000Z");
  EXPECT_EQ(record->kind, "session");
  EXPECT_EQ(record->format, Format::Markdown);
  // "Quarterly plan" has 2 words, "We agreed to ship on Friday." has 6 and "Second area" has 2, so
  // the total spans both parts. Each of the three blocks is one line, hence 3 lines and 3 blocks.
  EXPECT_EQ(record->wordCount, 2 + 6 + 2);
  EXPECT_EQ(record->lineCount, 3);
  EXPECT_EQ(record->blockCount, 3);
  EXPECT_EQ(record->os, "linux");
  EXPECT_EQ(record->modelId, "test-model");
  EXPECT_EQ(record->modelVersion, "1");
  // The same blank line separates blocks inside a part and the parts themselves, so the text alone
  // does not show where the second part begins.
  EXPECT_EQ(record->plainText, "Quarterly plan\n\nWe agreed to ship on Friday.\n\nSecond area");
  EXPECT_EQ(structure::to_json(record->parts), structure::to_json(parts));
  EXPECT_FALSE(record->pinned);
  EXPECT_EQ(record->sourceName, "notes.pdf");
  EXPECT_FALSE(record->cleaned);

  // Saved with the default arguments to check what they store: kind "capture" and a source name
  // that reads back as absent, not as empty text.
  const std::int64_t plain = save_text("hello");
  EXPECT_GT(plain, id);
  EXPECT_EQ(getCapture(m_db, plain)->kind, "capture");
  EXPECT_EQ(getCapture(m_db, plain)->sourceName, std::nullopt);
  EXPECT_EQ(getCapture(m_db, plain + 1), std::nullopt);
}

// The database has no rows, so id 1 does not exist and replaceParts could otherwise just return
// false. Expecting the error shows that empty parts are refused before a missing row matters.
// std::function gives the two lambdas one common type for the loop.
TEST_F(CapturesTest, NothingToSave) {
  for (const auto& attempt : {std::function([&] { saveCapture(m_db, {}, Format::Plain); }),
                              std::function([&] { replaceParts(m_db, 1, {}, Format::Plain); })}) {
    try {
      attempt();
      ADD_FAILURE() << "saving no parts succeeded";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), "Nothing to save");
    }
  }
}

TEST_F(CapturesTest, SearchNeedsEveryTermAnywhereAndTakesWildcardsLiterally) {
  const std::int64_t both = save_text("Invoice total was paid in March");
  const std::int64_t reversed = save_text("march payments: the INVOICE arrived late");
  const std::int64_t one = save_text("Only the invoice here");
  const std::int64_t percent = save_text("Growth of 100% this year");
  const std::int64_t underscore = save_text("call get_value() first");
  const std::int64_t backslash = save_text("path C:\\temp\\x");
  const std::int64_t accented = save_text("Élan vital");
  // Every row has the same time, so the full timeline is the reverse of the saving order.
  const std::int64_t all_ids[] = {accented, backslash, underscore, percent, one, reversed, both};
  // Each expected list is highest id first. "invoice march" leaves out `one`, which has no
  // "march", while word order and the tab between terms make no difference. A "%" taken as a
  // wildcard would match all seven rows instead of only `percent`.
  const struct {
    const char* search;
    std::vector<std::int64_t> found;
  } cases[] = {
      {"invoice march", {reversed, both}},
      {"  MARCH\tinvoice ", {reversed, both}},
      {"invoice", {one, reversed, both}},
      {"100%", {percent}},
      {"%", {percent}},
      {"0% ", {percent}},
      {"_", {underscore}},
      {"a_e", {}},  // "_" is not a wildcard: "late" does not match
      {"get_v", {underscore}},
      {"\\temp", {backslash}},
      {"élan", {}},  // only ASCII letters match either case
      {"Élan", {accented}},
      {"   ", {std::begin(all_ids), std::end(all_ids)}},
      {"", {std::begin(all_ids), std::end(all_ids)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids_of(listCaptures(m_db, QString::fromUtf8(c.search))), c.found)
        << '"' << c.search << '"';
  }
}

TEST(TimelineQuery, BuildsOneEscapedConditionPerTerm) {
  const struct {
    const char* search;
    bool pinned;
    int limit;
    const char* sql;
    QVariantList params;
  } cases[] = {
      {" ", false, 500, "SELECT * FROM captures ORDER BY created_at DESC, id DESC LIMIT ?", {500}},
      {"",
       true,
       20,
       "SELECT * FROM captures WHERE pinned = 1 ORDER BY created_at DESC, id DESC LIMIT ?",
       {20}},
      {"tax  50%_\\",
       true,
       500,
       "SELECT * FROM captures WHERE plain_text LIKE ? ESCAPE '\\' AND plain_text LIKE ? ESCAPE "
       "'\\' AND pinned = 1 ORDER BY created_at DESC, id DESC LIMIT ?",
       {"%tax%", "%50\\%\\_\\\\%", 500}},
  };
  for (const auto& c : cases) {
    const Statement query = timeline_query(c.search, c.pinned, c.limit);
    // Compares the text exactly, so reordering conditions or changing a space fails here even when
    // the same rows would be found.
    EXPECT_EQ(query.sql, c.sql);
    EXPECT_EQ(query.params, c.params);
  }
}

// `first` and `second` share a time, so only the id decides between them and `second` comes first.
TEST_F(CapturesTest, TimelineIsNewestFirstThenHigherIdWithPinnedFilterAndLimit) {
  const std::int64_t older = save_text("a", "2026-02-01T09:00:00.000Z");
  const std::int64_t first = save_text("b", "2026-02-01T10:00:00.000Z");
  const std::int64_t second = save_text("c", "2026-02-01T10:00:00.000Z");
  const std::int64_t newest = save_text("d", "2026-02-02T08:00:00.000Z");
  EXPECT_EQ(ids_of(listCaptures(m_db)), (std::vector{newest, second, first, older}));
  EXPECT_EQ(ids_of(listCaptures(m_db, {}, false, 2)), (std::vector{newest, second}));

  EXPECT_TRUE(setPinned(m_db, first, true));
  // `older` is pinned after `first` yet is still listed behind it: the order follows the creation
  // time, not the moment of pinning.
  EXPECT_TRUE(setPinned(m_db, older, true));
  EXPECT_EQ(ids_of(listCaptures(m_db, {}, true)), (std::vector{first, older}));
  // Both pinned rows pass the filter, but only `first` contains "b", so search and filter must
  // both hold.
  EXPECT_EQ(ids_of(listCaptures(m_db, "b", true)), (std::vector{first}));
  EXPECT_TRUE(setPinned(m_db, older, false));
  EXPECT_EQ(ids_of(listCaptures(m_db, {}, true)), (std::vector{first}));
  // `newest` is the highest id, so the next one has no row and the update changes nothing.
  EXPECT_FALSE(setPinned(m_db, newest + 1, true));
}

TEST_F(CapturesTest, GetCapturesKeepsTheGivenOrderAndSkipsMissingIds) {
  const std::int64_t a = save_text("a");
  const std::int64_t b = save_text("b");
  const std::int64_t c = save_text("c");
  // The requested order is neither by time nor by id, so a plain sort could not produce it. Only
  // three rows exist, so 999 drops out without leaving a gap.
  EXPECT_EQ(ids_of(getCaptures(m_db, {c, 999, a, b})), (std::vector{c, a, b}));
  EXPECT_TRUE(getCaptures(m_db, {}).empty());
}

TEST_F(CapturesTest, CleanedVersionIsStoredClearedAndDroppedByReplaceParts) {
  const std::int64_t id = save_text("Call 555-0100 now", "2026-02-01T10:00:00.000Z");
  EXPECT_TRUE(setCleaned(m_db, id, cleaned_version("Call [phone] now")));
  std::optional<CaptureRecord> record = getCapture(m_db, id);
  ASSERT_TRUE(record && record->cleaned);
  EXPECT_EQ(structure::to_json(*record->cleaned),
            structure::to_json(cleaned_version("Call [phone] now")));
  // Search covers the original text only.
  EXPECT_EQ(ids_of(listCaptures(m_db, "phone")), std::vector<std::int64_t>{});

  EXPECT_TRUE(setCleaned(m_db, id, std::nullopt));
  EXPECT_FALSE(getCapture(m_db, id)->cleaned);

  // The version was just cleared, so it is stored again; otherwise the check after replaceParts
  // would pass with nothing to drop.
  ASSERT_TRUE(setCleaned(m_db, id, cleaned_version("x")));
  // These parts carry later times than the saved capture, so the createdAt check below can tell
  // the kept time from that of the new first part.
  const std::vector<CapturePart> rewritten = {
      part("2026-02-05T00:00:00.000Z", {paragraph("one two")}),
      part("2026-02-05T00:00:01.000Z", {paragraph("three")})};
  EXPECT_TRUE(replaceParts(m_db, id, rewritten, Format::Rich));
  record = getCapture(m_db, id);
  EXPECT_FALSE(record->cleaned);
  EXPECT_EQ(record->format, Format::Rich);
  EXPECT_EQ(record->wordCount, 3);
  EXPECT_EQ(record->plainText, "one two\n\nthree");
  EXPECT_EQ(record->createdAt, "2026-02-01T10:00:00.000Z");  // as first saved
  EXPECT_EQ(record->kind, "capture");
  EXPECT_FALSE(replaceParts(m_db, id + 1, rewritten, Format::Rich));
  // Clearing on an id without a row gives false, because the result tells whether a row matched.
  EXPECT_FALSE(setCleaned(m_db, id + 1, std::nullopt));
}

// The pin, cleaned version, kind and source name are all set to something other than their
// defaults, so a restore that lost one of them would show in the JSON comparison.
TEST_F(CapturesTest, RestoreGivesBackIdPinAndCleanedVersion) {
  const std::int64_t id = saveCapture(m_db, text_capture("2026-02-01T10:00:00.000Z", "report"),
                                      Format::Visual, kKindDocument, "report.docx");
  setPinned(m_db, id, true);
  setCleaned(m_db, id, cleaned_version("cleaned report"));
  // Takes a higher id than the capture to be deleted. A restore that let the database pick a new
  // id would then list the capture ahead of `later`, since their times are equal.
  const std::int64_t later = save_text("later");
  // Read before the delete, as this copy is all that restoreCapture has to rebuild the row from.
  const CaptureRecord before = *getCapture(m_db, id);

  EXPECT_TRUE(deleteCapture(m_db, id));
  EXPECT_FALSE(deleteCapture(m_db, id));
  EXPECT_EQ(getCapture(m_db, id), std::nullopt);
  restoreCapture(m_db, before);
  EXPECT_EQ(to_json(*getCapture(m_db, id)), to_json(before));
  EXPECT_EQ(ids_of(listCaptures(m_db)), (std::vector{later, id}));
  EXPECT_THROW(restoreCapture(m_db, before), Error);  // the id is taken again

  // The record travels through a screen and back unchanged.
  EXPECT_EQ(to_json(record_from_json(to_json(before))), to_json(before));
}

// The unpinned rows are 31 and 29 days old. With 30 days only the first counts, with 7 both do and
// with 90 neither does; the pinned row, at 90 days, is never counted.
TEST_F(CapturesTest, RetentionSparesPinnedAndRecentCaptures) {
  const std::int64_t expired = save_text("old", days_ago(31));
  const std::int64_t pinned = save_text("old but pinned", days_ago(90));
  const std::int64_t recent = save_text("recent", days_ago(29));
  setPinned(m_db, pinned, true);

  EXPECT_EQ(retention_cutoff(30, kNow), "2026-01-30T12:00:00.000Z");
  EXPECT_EQ(countExpired(m_db, 30, kNow), 1);
  EXPECT_EQ(countExpired(m_db, 7, kNow), 2);
  EXPECT_EQ(countExpired(m_db, 90, kNow), 0);
  EXPECT_EQ(purgeExpired(m_db, 30, kNow), 1);
  EXPECT_EQ(ids_of(listCaptures(m_db)), (std::vector{recent, pinned}));
  EXPECT_EQ(getCapture(m_db, expired), std::nullopt);
  // A second purge with the same `now` finds nothing, since the first removed the only expired
  // row.
  EXPECT_EQ(purgeExpired(m_db, 30, kNow), 0);
}

// One row is a year old and one is from kNow itself, so a wrongly accepted value has something to
// delete: 31 days would take the first, and a cut-off in the future would take both.
TEST_F(CapturesTest, RetentionRefusesDaysThatAreNoChoice) {
  save_text("a year old", days_ago(365));
  save_text("today", days_ago(0));
  // 2^32 + 30 would be 30 if it were cut to 32 bits; negative days put the cut-off in the future.
  const std::int64_t refused[] = {
      -1, 1, 31, 365, (std::int64_t{1} << 32) + 30, std::numeric_limits<std::int64_t>::min()};
  for (const std::int64_t days : refused) {
    const std::string message =
        std::to_string(days) + " is not a retention choice. Use 7, 30, 90 or 0 (forever).";
    // Both functions have the same signature, so one loop can hold them as function pointers and
    // demand the identical message.
    for (const auto& operation : {countExpired, purgeExpired}) {
      try {
        operation(m_db, days, kNow);
        ADD_FAILURE() << days << " was accepted";
      } catch (const Error& e) {
        EXPECT_EQ(e.message(), message);
      }
    }
  }
  // Each refused value also went through purgeExpired, so two remaining rows show that the refusal
  // came before any delete.
  EXPECT_EQ(listCaptures(m_db).size(), 2u);
}

TEST(Retention, ForeverTouchesNoDatabase) {
  QTemporaryDir dir;
  // A directory stands where the database file should be. The last call, with 30 days, proves that
  // this path really fails, without which the zeros above it would show nothing.
  ASSERT_TRUE(QDir().mkpath(dir.filePath("vantu.db")));  // any query would fail to open this
  Database unusable(dir.filePath("vantu.db"));
  EXPECT_EQ(countExpired(unusable, 0, kNow), 0);
  EXPECT_EQ(purgeExpired(unusable, 0, kNow), 0);
  EXPECT_THROW(countExpired(unusable, 30, kNow), Error);
}

TEST_F(CapturesTest, BulkDeleteKeepsPinnedUnlessTheyAreIncluded) {
  const std::int64_t pinned = save_text("keep");
  save_text("a");
  save_text("b");
  setPinned(m_db, pinned, true);
  // The count covers only the two unpinned rows; the second call then finds just the pinned one
  // left and gives 1.
  EXPECT_EQ(deleteAllCaptures(m_db, false), 2);
  EXPECT_EQ(ids_of(listCaptures(m_db)), std::vector{pinned});
  EXPECT_EQ(deleteAllCaptures(m_db, true), 1);
  EXPECT_TRUE(listCaptures(m_db).empty());
}

TEST_F(CapturesTest, UnreadableStoredTreeFailsWithTheParsersMessage) {
  const std::int64_t id = save_text("fine");
  const std::int64_t broken = save_text("broken");
  // Written with raw SQL because saving goes through parts and would store a tree that parses. The
  // array is cut off in the middle, which makes the parser fail.
  m_db.execute("UPDATE captures SET tree_json = '[{\"blocks\": [' WHERE id = ?", {qint64(broken)});
  EXPECT_TRUE(getCapture(m_db, id));
  try {
    getCapture(m_db, broken);
    FAIL() << "a broken tree loaded";
  } catch (const Error& e) {
    // Looks for a fragment only, since the message also carries the capture's id and the parser's
    // own wording.
    EXPECT_NE(e.message().find("parse error"), std::string::npos) << e.message();
  }
  // The tree is made readable again in the same statement; left broken, it would still make the
  // load throw and the empty clean_json could not be checked.
  m_db.execute("UPDATE captures SET tree_json = '[]', clean_json = '' WHERE id = ?",
               {qint64(broken)});
  EXPECT_FALSE(getCapture(m_db, broken)->cleaned);  // an empty clean_json counts as none
}

}  // namespace
}  // namespace vantu::store
