/*
 * Keeps the schema as a list of SQL scripts and runs the ones a database lacks. apply_migrations
 * walks the list in order, skips the versions that applied_migrations found, and gives each
 * remaining one to apply, which puts the script and its row in schema_migrations into one
 * transaction. The work is done on the native SQLite handle of the Qt connection, since
 * sqlite3_exec runs a script of several statements in one call.
 */
#include "core/store/migrations.h"

#include <algorithm>
#include <string>

#include "core/base/errors.h"
#include "core/store/sqlite_library.h"
#include "core/store/sqlite_statement.h"

namespace vantu::store {
namespace {

// A database that has recorded a version does not run its script again, so an edit here would
// reach new files only; a schema change needs a migration of its own. AUTOINCREMENT keeps the ids
// of deleted captures from being given out again.
constexpr std::string_view kInit = R"sql(
-- Everything here stays on the device. Pixels are never stored: only the block tree and its plain rendering.
CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE captures (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  created_at TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT 'capture' CHECK (kind IN ('capture', 'session')),
  format TEXT NOT NULL CHECK (format IN ('plain', 'rich', 'markdown', 'visual')),
  word_count INTEGER NOT NULL,
  line_count INTEGER NOT NULL,
  block_count INTEGER NOT NULL,
  os TEXT NOT NULL,
  model_id TEXT NOT NULL,
  model_version TEXT NOT NULL,
  plain_text TEXT NOT NULL,
  tree_json TEXT NOT NULL
);
CREATE INDEX captures_created_at ON captures (created_at DESC);
)sql";

// The default fills the rows that already exist, and SQLite demands one for a NOT NULL column
// added this way. The index holds pinned rows only, so it serves queries that ask for pinned = 1.
constexpr std::string_view kPinned = R"sql(
-- Pinned captures are kept whatever the retention setting says.
ALTER TABLE captures ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0;
CREATE INDEX captures_pinned ON captures (pinned) WHERE pinned = 1;
)sql";

// The order matters: the old table must go before the new one can take its name, and its indexes
// vanish with it, which frees their names for the last two statements. Example for the counter:
// with rows 1 and 2 left and 3 deleted, the copy sets it to 2, the old value 3 replaces that, and
// the next capture gets 4.
constexpr std::string_view kDocumentsAndCleaners = R"sql(
-- Documents become timeline entries (kind 'document', with the file's name) and any capture can carry a cleaned
-- version made by the cleaners (clean_json: the cleaners used, the cleaned block trees and a short report).
-- SQLite cannot change a CHECK constraint in place, so the table is rebuilt with every row kept.
CREATE TABLE captures_new (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  created_at TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT 'capture' CHECK (kind IN ('capture', 'session', 'document')),
  format TEXT NOT NULL CHECK (format IN ('plain', 'rich', 'markdown', 'visual')),
  word_count INTEGER NOT NULL,
  line_count INTEGER NOT NULL,
  block_count INTEGER NOT NULL,
  os TEXT NOT NULL,
  model_id TEXT NOT NULL,
  model_version TEXT NOT NULL,
  plain_text TEXT NOT NULL,
  tree_json TEXT NOT NULL,
  pinned INTEGER NOT NULL DEFAULT 0,
  source_name TEXT,
  clean_json TEXT
);
INSERT INTO captures_new (id, created_at, kind, format, word_count, line_count, block_count, os,
                          model_id, model_version, plain_text, tree_json, pinned)
  SELECT id, created_at, kind, format, word_count, line_count, block_count, os,
         model_id, model_version, plain_text, tree_json, pinned
  FROM captures;
-- The id counter moves with the rows: ids of captures deleted before the rebuild stay used.
DELETE FROM sqlite_sequence WHERE name = 'captures_new';
INSERT INTO sqlite_sequence (name, seq) SELECT 'captures_new', seq FROM sqlite_sequence WHERE name = 'captures';
DROP TABLE captures;
ALTER TABLE captures_new RENAME TO captures;
CREATE INDEX captures_created_at ON captures (created_at DESC);
CREATE INDEX captures_pinned ON captures (pinned) WHERE pinned = 1;
)sql";

// Must stay in ascending order, because apply_migrations stops at the first version above its
// limit. A new entry goes at the end, together with a higher kSchemaVersion.
constexpr Migration kMigrations[] = {
    {1, "init", kInit},
    {2, "pinned", kPinned},
    {3, "documents and cleaners", kDocumentsAndCleaners},
};

constexpr char kBookkeeping[] = R"sql(
CREATE TABLE IF NOT EXISTS schema_migrations (
  version INTEGER PRIMARY KEY,
  description TEXT NOT NULL,
  applied_at TEXT NOT NULL
);
)sql";

// Runs a script of statements; throws Error with SQLite's message.
void run_script(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  // Stops at the first statement that fails; those before it stay in effect until the caller rolls
  // back.
  if (SQLITE(sqlite3_exec)(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    // The text is copied before SQLite's buffer is freed. Without a buffer the connection's last
    // error is used, and sqlite3_free accepts null.
    std::string text = message ? message : SQLITE(sqlite3_errmsg)(db);
    SQLITE(sqlite3_free)(message);
    throw Error(text);
  }
}

// Needs the schema_migrations table, so apply creates it first.
bool is_applied(sqlite3* db, int version) {
  SqliteStatement query(db, "SELECT 1 FROM schema_migrations WHERE version = ?");
  query.bind({version});
  return query.step();
}

void record(sqlite3* db, const Migration& migration) {
  SqliteStatement insert(db,
                         "INSERT INTO schema_migrations (version, description, applied_at) "
                         "VALUES (?, ?, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))");
  // The length is passed along because a string_view need not end in a zero byte.
  insert.bind({migration.version, QString::fromUtf8(migration.description.data(),
                                                    qsizetype(migration.description.size()))});
  insert.step();
}

void apply(sqlite3* db, const Migration& migration) {
  try {
    // IMMEDIATE takes the write lock at once, so the check below cannot be outdated by another
    // writer before the script runs.
    run_script(db, "BEGIN IMMEDIATE");
    // Another process may have applied it while this one waited for the write lock.
    run_script(db, kBookkeeping);
    if (!is_applied(db, migration.version)) {
      run_script(db, std::string(migration.sql));
      record(db, migration);
    }
    run_script(db, "COMMIT");
  } catch (const Error& e) {
    // Autocommit is on when no transaction is open, either because BEGIN failed or because SQLite
    // has rolled back by itself; a ROLLBACK would then be an error. Its own result is ignored so
    // that the first error is the one reported.
    if (!SQLITE(sqlite3_get_autocommit)(db)) {
      SQLITE(sqlite3_exec)(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    throw Error("cannot apply migration " + std::to_string(migration.version) + " (" +
                std::string(migration.description) + "): " + e.message());
  }
}

}  // namespace

std::span<const Migration> migrations() { return kMigrations; }

std::vector<int> applied_migrations(const QSqlDatabase& db) {
  sqlite3* native = sqlite_handle(db);
  std::vector<int> versions;
  SqliteStatement has_table(native,
                            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                            "name = 'schema_migrations'");
  // A new file has no such table, and selecting from it would be an error rather than an empty
  // result.
  if (!has_table.step()) return versions;
  SqliteStatement query(native, "SELECT version FROM schema_migrations ORDER BY version");
  while (query.step()) versions.push_back(static_cast<int>(query.integer(0)));
  return versions;
}

void apply_migrations(const QSqlDatabase& db, int up_to) {
  // Read outside any transaction, so it merely saves work; the check inside apply decides.
  const std::vector<int> applied = applied_migrations(db);
  sqlite3* native = sqlite_handle(db);
  for (const Migration& migration : kMigrations) {
    // With up_to 2 and version 1 recorded, 1 is skipped, 2 is applied and 3 ends the loop.
    if (migration.version > up_to) break;
    if (std::ranges::find(applied, migration.version) != applied.end()) continue;
    apply(native, migration);
  }
}

}  // namespace vantu::store
