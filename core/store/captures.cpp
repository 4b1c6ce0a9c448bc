/*
 * Keeps captures in the captures table and turns rows into records and back. Saving and replacing
 * compute the totals and plain text from the parts, so those columns agree with the stored tree.
 * Reads go through select_captures, which maps rows by column name and either collects rows that
 * do not read or fails on the first one. Expiry compares created_at as text with a cutoff. The
 * JSON functions at the end carry a whole record out and in again, in a form restoreCapture can
 * put back.
 */
#include "core/store/captures.h"

#include <QSqlQuery>
#include <QVariant>
#include <string>
#include <unordered_map>

#include "core/base/errors.h"
#include "core/base/text.h"
#include "core/store/settings.h"
#include "core/store/sqlite_statement.h"
#include "core/structure/renderers.h"
#include "core/structure/tree_json.h"

namespace vantu::store {
namespace {

using json::Json;

// The 64-bit type matters: 30 days are 2,592,000,000 ms, more than a 32-bit int holds.
constexpr std::int64_t kDayMs = 86'400'000;

// The name is a string_view, which need not end in a zero byte, so its length is passed along.
QString format_text(Format format) {
  const std::string_view name = structure::format_name(format);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// An invalid QVariant stands for SQL NULL, which read_row turns back into no value.
QVariant text_or_null(const std::optional<QString>& text) {
  return text ? QVariant(*text) : QVariant();
}

QVariant clean_json_or_null(const std::optional<CleanedVersion>& cleaned) {
  return cleaned ? QVariant(structure::clean_json(*cleaned)) : QVariant();
}

// Where each column of "SELECT * FROM captures" is, looked up once per query.
struct Columns {
  // Finds columns by name, so read_row does not depend on their order in the table.
  explicit Columns(const SqliteStatement& rows)
      : id(rows.column_index("id")),
        created_at(rows.column_index("created_at")),
        kind(rows.column_index("kind")),
        format(rows.column_index("format")),
        word_count(rows.column_index("word_count")),
        line_count(rows.column_index("line_count")),
        block_count(rows.column_index("block_count")),
        os(rows.column_index("os")),
        model_id(rows.column_index("model_id")),
        model_version(rows.column_index("model_version")),
        plain_text(rows.column_index("plain_text")),
        tree_json(rows.column_index("tree_json")),
        pinned(rows.column_index("pinned")),
        source_name(rows.column_index("source_name")),
        clean_json(rows.column_index("clean_json")) {}

  int id, created_at, kind, format, word_count, line_count, block_count, os, model_id,
      model_version, plain_text, tree_json, pinned, source_name, clean_json;
};

// fromUtf8 copies the text, so the record stays valid after the statement steps to its next row.
QString text_at(const SqliteStatement& row, int column) {
  const std::string_view text = row.text(column);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Lets an Error from the tree readers pass; select_captures decides whether it costs one row or
// the whole call.
CaptureRecord read_row(const SqliteStatement& row, const Columns& at) {
  CaptureRecord record;
  record.id = row.integer(at.id);
  record.createdAt = text_at(row, at.created_at);
  record.kind = text_at(row, at.kind);
  // The table's CHECK admits only the four formats.
  record.format = structure::parse_format(row.text(at.format)).value_or(Format::Plain);
  record.wordCount = row.integer(at.word_count);
  record.lineCount = row.integer(at.line_count);
  record.blockCount = row.integer(at.block_count);
  record.os = text_at(row, at.os);
  record.modelId = text_at(row, at.model_id);
  record.modelVersion = text_at(row, at.model_version);
  record.plainText = text_at(row, at.plain_text);
  record.parts = structure::parse_tree_json_utf8(row.text(at.tree_json));
  record.pinned = row.integer(at.pinned) != 0;
  // Asks for NULL explicitly, so an empty name is kept apart from no name.
  if (!row.is_null(at.source_name)) record.sourceName = text_at(row, at.source_name);
  // Empty text counts as no cleaned version and is not handed to the parser.
  const std::string_view cleaned = row.text(at.clean_json);
  if (!cleaned.empty()) record.cleaned = structure::parse_clean_json_utf8(cleaned);
  return record;
}

// Runs a "SELECT * FROM captures" statement and maps its rows. Rows are read through SQLite's own
// interface: their text arrives as UTF-8 that the tree's reader takes as it is. A row that does
// not read goes to `unreadable`, or, without it, fails the whole call naming the row.
std::vector<CaptureRecord> select_captures(Database& db, const QString& sql,
                                           const QVariantList& params,
                                           std::vector<UnreadableCapture>* unreadable = nullptr) {
  SqliteStatement rows(sqlite_handle(db.connection()), sql.toStdString());
  rows.bind(params);
  const Columns columns(rows);
  std::vector<CaptureRecord> records;
  records.reserve(64);
  while (rows.step()) {
    // The try is inside the loop so that one row that does not read leaves the others readable.
    try {
      records.push_back(read_row(rows, columns));
    } catch (const Error& e) {
      // The half-read record is gone once the exception is caught, so the id is taken from the
      // current row again.
      const std::int64_t id = rows.integer(columns.id);
      if (!unreadable) {
        throw Error("capture " + std::to_string(id) + " cannot be read: " + e.message());
      }
      unreadable->push_back({id, e.message()});
    }
  }
  return records;
}

// The search terms: the text split at runs of whitespace.
QStringList search_terms(const QString& search) {
  // For example "  red  fox " gives "red" and "fox". A text of whitespace alone gives no terms,
  // and timeline_query then adds no text condition.
  QStringList terms;
  QString term;
  for (const QChar c : search) {
    if (!text::is_space(c)) {
      term += c;
    } else if (!term.isEmpty()) {
      terms << term;
      term.clear();
    }
  }
  // A term that runs to the end of the text has no whitespace after it to close it in the loop.
  if (!term.isEmpty()) terms << term;
  return terms;
}

// A LIKE pattern that finds the term anywhere, its wildcard characters taken literally.
QString like_anywhere(const QString& term) {
  QString pattern = QStringLiteral("%");
  for (const QChar c : term) {
    // The backslash is escaped as well because timeline_query names it as the ESCAPE character.
    // The term 5%_a becomes %5\%\_a%, which finds those four characters as they stand.
    if (c == u'\\' || c == u'%' || c == u'_') pattern += u'\\';
    pattern += c;
  }
  pattern += u'%';
  return pattern;
}

// Reading helpers for record_from_json: the message names the key of the wrong shape.
[[noreturn]] void wrong(const char* key, const char* what) {
  // Gives messages such as "record.id is missing". It does not return, so callers may use the
  // value right after their check.
  throw Error(std::string("record.") + key + " " + what);
}

// Returns a reference into the record, which must outlive it. A key that is present but null is
// returned too, and then fails the caller's type check.
const Json& field(const Json& record, const char* key) {
  const auto found = record.find(key);
  if (found == record.end()) wrong(key, "is missing");
  return *found;
}

QString string_field(const Json& record, const char* key) {
  const Json& value = field(record, key);
  if (!value.is_string()) wrong(key, "is not a string");
  return QString::fromStdString(value.get_ref<const std::string&>());
}

std::int64_t integer_field(const Json& record, const char* key) {
  const Json& value = field(record, key);
  // A number with a fraction part, even 3.0, is refused, not rounded.
  if (!value.is_number_integer()) wrong(key, "is not an integer");
  return value.get<std::int64_t>();
}

}  // namespace

// Adds up the counts each part carries in its meta and does not count the text again: parts of 10
// and 5 words give 15. The plain text is rendered from all parts together, and it is what the
// timeline search looks in.
CaptureTotals capture_totals(const std::vector<CapturePart>& parts) {
  CaptureTotals totals;
  for (const CapturePart& part : parts) {
    totals.words += part.meta.wordCount;
    totals.lines += part.meta.lineCount;
    totals.blocks += part.meta.blockCount;
  }
  totals.plain = structure::renderParts(parts, Format::Plain).text;
  return totals;
}

// The row takes its time, system and model from the first part, also when several parts are saved.
// The pin and the cleaned version are not among the inserted columns, so they start at the table's
// defaults.
std::int64_t saveCapture(Database& db, const std::vector<CapturePart>& parts, Format format,
                         const QString& kind, const std::optional<QString>& sourceName) {
  // Must come before parts.front(), which is undefined on an empty vector.
  if (parts.empty()) throw Error("Nothing to save");
  const CaptureTotals totals = capture_totals(parts);
  const structure::CaptureMeta& first = parts.front().meta;
  const ExecuteResult result = db.execute(
      "INSERT INTO captures (created_at, kind, format, word_count, line_count, block_count, os, "
      "model_id, model_version, plain_text, tree_json, source_name) VALUES (?, ?, ?, ?, ?, ?, ?, "
      "?, ?, ?, ?, ?)",
      {first.capturedAt, kind.isEmpty() ? QString(kKindCapture) : kind, format_text(format),
       qint64(totals.words), qint64(totals.lines), qint64(totals.blocks), first.os, first.modelId,
       first.modelVersion, totals.plain, structure::tree_json(parts), text_or_null(sourceName)});
  // The id is dereferenced below, so a result without one is turned into an Error here.
  if (result.rowsAffected < 1 || !result.lastInsertId) {
    throw Error("The capture could not be saved");
  }
  return *result.lastInsertId;
}

// Nothing means that no row has this id. A row that exists but does not read throws, because no
// list for unreadable rows is passed.
std::optional<CaptureRecord> getCapture(Database& db, std::int64_t id) {
  std::vector<CaptureRecord> records =
      select_captures(db, "SELECT * FROM captures WHERE id = ?", {qint64(id)});
  if (records.empty()) return std::nullopt;
  return std::move(records.front());
}

// Each term adds one condition and one parameter, and a row must match them all. "red fox" with
// pinnedOnly gives two LIKE tests and pinned = 1, with the parameters %red%, %fox% and the limit.
// The limit is appended last because its mark is last in the SQL.
Statement timeline_query(const QString& search, bool pinnedOnly, int limit) {
  QStringList conditions;
  Statement query;
  for (const QString& term : search_terms(search)) {
    conditions << QStringLiteral("plain_text LIKE ? ESCAPE '\\'");
    query.params << like_anywhere(term);
  }
  if (pinnedOnly) conditions << QStringLiteral("pinned = 1");
  query.sql = QStringLiteral("SELECT * FROM captures");
  if (!conditions.isEmpty()) query.sql += " WHERE " + conditions.join(" AND ");
  // The id settles the order of captures with the same created_at, so the list is stable between
  // calls.
  query.sql += QStringLiteral(" ORDER BY created_at DESC, id DESC LIMIT ?");
  query.params << limit;
  return query;
}

std::vector<CaptureRecord> listCaptures(Database& db, const QString& search, bool pinnedOnly,
                                        int limit, std::vector<UnreadableCapture>* unreadable) {
  const Statement timeline = timeline_query(search, pinnedOnly, limit);
  // Takes the unreadable rows when the caller gave no list, so that select_captures skips them
  // instead of throwing. They still count towards the LIMIT, so fewer records than the limit does
  // not prove that the table has no more.
  std::vector<UnreadableCapture> left_out;
  std::vector<CaptureRecord> records =
      select_captures(db, timeline.sql, timeline.params, unreadable ? unreadable : &left_out);
  return records;
}

// Returns the records in the order of the ids, not of the table. Ids without a row are left out,
// while a row that does not read fails the whole call.
std::vector<CaptureRecord> getCaptures(Database& db, const std::vector<std::int64_t>& ids) {
  if (ids.empty()) return {};
  QStringList marks;
  QVariantList params;
  for (const std::int64_t id : ids) {
    marks << QStringLiteral("?");
    params << qint64(id);
  }
  std::unordered_map<std::int64_t, CaptureRecord> by_id;
  for (CaptureRecord& record : select_captures(
           db, "SELECT * FROM captures WHERE id IN (" + marks.join(", ") + ")", params)) {
    by_id.emplace(record.id, std::move(record));
  }
  std::vector<CaptureRecord> records;
  for (const std::int64_t id : ids) {
    const auto found = by_id.find(id);
    // Copied and not moved, because an id may be asked for twice: 3, 1, 3 gives three records, and
    // a move would leave the last one emptied.
    if (found != by_id.end()) records.push_back(found->second);
  }
  return records;
}

// Passing nothing writes NULL and so removes the cleaned version. The original tree and plain text
// are not touched, so the views fall back to them. False means that no row has this id.
bool setCleaned(Database& db, std::int64_t id, const std::optional<CleanedVersion>& cleaned) {
  return db.execute("UPDATE captures SET clean_json = ? WHERE id = ?",
                    {clean_json_or_null(cleaned), qint64(id)})
             .rowsAffected > 0;
}

// Clears the cleaned version in the same statement, since it was made from the parts being
// replaced. The time, kind, source name and pin of the row stay as they are.
bool replaceParts(Database& db, std::int64_t id, const std::vector<CapturePart>& parts,
                  Format format) {
  if (parts.empty()) throw Error("Nothing to save");
  const CaptureTotals totals = capture_totals(parts);
  return db.execute(
               "UPDATE captures SET format = ?, word_count = ?, line_count = ?, block_count = ?, "
               "plain_text = ?, tree_json = ?, clean_json = NULL WHERE id = ?",
               {format_text(format), qint64(totals.words), qint64(totals.lines),
                qint64(totals.blocks), totals.plain, structure::tree_json(parts), qint64(id)})
             .rowsAffected > 0;
}

// Stores 1 or 0, the values that the timeline and expiry conditions compare with.
bool setPinned(Database& db, std::int64_t id, bool pinned) {
  return db.execute("UPDATE captures SET pinned = ? WHERE id = ?", {pinned ? 1 : 0, qint64(id)})
             .rowsAffected > 0;
}

bool deleteCapture(Database& db, std::int64_t id) {
  return db.execute("DELETE FROM captures WHERE id = ?", {qint64(id)}).rowsAffected > 0;
}

// Writes the record as it stands, with its id, pin and cleaned version, and does not recompute the
// totals. A deleted capture thus comes back under the id it had, which must be free again.
void restoreCapture(Database& db, const CaptureRecord& record) {
  db.execute(
      "INSERT INTO captures (id, created_at, kind, format, word_count, line_count, block_count, "
      "os, model_id, model_version, plain_text, tree_json, pinned, source_name, clean_json) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {qint64(record.id), record.createdAt, record.kind, format_text(record.format),
       qint64(record.wordCount), qint64(record.lineCount), qint64(record.blockCount), record.os,
       record.modelId, record.modelVersion, record.plainText, structure::tree_json(record.parts),
       record.pinned ? 1 : 0, text_or_null(record.sourceName), clean_json_or_null(record.cleaned)});
}

// Returns the number of rows deleted.
std::int64_t deleteAllCaptures(Database& db, bool includePinned) {
  return db
      .execute(includePinned ? QStringLiteral("DELETE FROM captures")
                             : QStringLiteral("DELETE FROM captures WHERE pinned = 0"))
      .rowsAffected;
}

// The result is compared with created_at as text, which matches the order in time only while both
// are UTC in the same ISO form with milliseconds. With 30 days and a now of
// 2026-03-03T10:00:00.000Z the cutoff is 2026-02-01T10:00:00.000Z.
QString retention_cutoff(std::int64_t days, const QDateTime& now) {
  return now.toUTC().addMSecs(-days * kDayMs).toString(Qt::ISODateWithMs);
}

// Uses the same condition as purgeExpired, so with the same days and now it tells how many rows a
// purge would delete. A capture made exactly at the cutoff is not expired, and pinned ones are
// left out.
std::int64_t countExpired(Database& db, std::int64_t days, const QDateTime& now) {
  check_retention_days(days);
  // Zero days means that captures do not expire; without this return the cutoff would be now and
  // take in every older unpinned capture.
  if (days == 0) return 0;
  QSqlQuery rows =
      db.query("SELECT COUNT(*) AS n FROM captures WHERE created_at < ? AND pinned = 0",
               {retention_cutoff(days, now)});
  return rows.next() ? rows.value(0).toLongLong() : 0;
}

// The days are checked before anything is deleted. A negative count would put the cutoff in the
// future.
std::int64_t purgeExpired(Database& db, std::int64_t days, const QDateTime& now) {
  check_retention_days(days);
  if (days == 0) return 0;
  return db
      .execute("DELETE FROM captures WHERE created_at < ? AND pinned = 0",
               {retention_cutoff(days, now)})
      .rowsAffected;
}

// Uses the keys that record_from_json reads, so a change to one belongs in both. A missing source
// name or cleaned version is written as null, not left out.
Json to_json(const CaptureRecord& record) {
  return Json{
      {"id", record.id},
      {"createdAt", record.createdAt.toStdString()},
      {"kind", record.kind.toStdString()},
      {"format", structure::format_name(record.format)},
      {"wordCount", record.wordCount},
      {"lineCount", record.lineCount},
      {"blockCount", record.blockCount},
      {"os", record.os.toStdString()},
      {"modelId", record.modelId.toStdString()},
      {"modelVersion", record.modelVersion.toStdString()},
      {"plainText", record.plainText.toStdString()},
      {"parts", structure::to_json(record.parts)},
      {"pinned", record.pinned},
      {"sourceName", record.sourceName ? Json(record.sourceName->toStdString()) : Json(nullptr)},
      {"cleaned", record.cleaned ? structure::to_json(*record.cleaned) : Json(nullptr)},
  };
}

// Stops at the first key that is missing or has the wrong shape. The counts and plain text are
// taken as given, not derived from the parts.
CaptureRecord record_from_json(const Json& value) {
  if (!value.is_object()) throw Error("record is not an object");
  CaptureRecord record;
  record.id = integer_field(value, "id");
  record.createdAt = string_field(value, "createdAt");
  record.kind = string_field(value, "kind");
  const auto format = structure::parse_format(string_field(value, "format").toStdString());
  // An unknown format is an error here, while read_row falls back to Plain.
  if (!format) wrong("format", "is not a format");
  record.format = *format;
  record.wordCount = integer_field(value, "wordCount");
  record.lineCount = integer_field(value, "lineCount");
  record.blockCount = integer_field(value, "blockCount");
  record.os = string_field(value, "os");
  record.modelId = string_field(value, "modelId");
  record.modelVersion = string_field(value, "modelVersion");
  record.plainText = string_field(value, "plainText");
  record.parts = structure::parts_from_json(field(value, "parts"));
  const Json& pinned = field(value, "pinned");
  if (!pinned.is_boolean()) wrong("pinned", "is not a boolean");
  record.pinned = pinned.get<bool>();
  // A missing key and a null both mean no source name; any other value must be a string.
  if (const auto source = value.find("sourceName"); source != value.end() && !source->is_null()) {
    record.sourceName = string_field(value, "sourceName");
  }
  if (const auto cleaned = value.find("cleaned"); cleaned != value.end() && !cleaned->is_null()) {
    record.cleaned = structure::cleaned_from_json(*cleaned);
  }
  return record;
}

}  // namespace vantu::store
