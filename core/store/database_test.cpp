/*
 * Drives the store against SQLite files on disk: new ones, ones at an earlier schema, one with a
 * later schema, a path that cannot be opened, and one with writers on several threads.
 * make_old_database goes around Database and applies a chosen prefix of the migrations. The tests
 * then open the same path through Database, whose first connection brings the file up to date or
 * refuses it. Results are read back through column_names and first_value, with further queries or
 * from the file itself.
 */
#include "core/store/database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <thread>

#include "core/base/errors.h"
#include "core/store/migrations.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::store {
namespace {

QStringList column_names(Database& db, const QString& table) {
  QStringList names;
  QSqlQuery query = db.query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table});
  while (query.next()) names << query.value(0).toString();
  return names;
}

// Reads the first column of the first row. No row and SQL NULL both come back as an empty text, so
// a check that must tell NULL apart has to ask for it in the SQL.
QString first_value(Database& db, const QString& sql, const QVariantList& params = {}) {
  QSqlQuery query = db.query(sql, params);
  return query.next() ? query.value(0).toString() : QString();
}

// Builds a database file the way an older version of the app left it: only the first migrations
// applied, written through a connection of its own that is closed afterwards.
template <typename Fill>
void make_old_database(const QString& path, int version, Fill fill) {
  {
    // The inner scope destroys the query and the connection object before removeDatabase runs; Qt
    // warns about a connection that is still in use when its name is removed.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old");
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    // A no-op when the file already has these migrations, so the helper can also reopen an
    // existing file just to run the fill step.
    apply_migrations(db, version);
    QSqlQuery query(db);
    fill(query);
    db.close();
  }
  // Frees the connection name, which the next call in the same process uses again.
  QSqlDatabase::removeDatabase("old");
}

// The file does not exist beforehand: the first call of connection() creates it and runs the three
// migrations, and the checks after it look at the result.
TEST(Database, FreshFileGetsTheFinalSchemaDurablyJournalled) {
  testing::XdgSandbox sandbox;
  Database db(Database::default_path());
  EXPECT_EQ(db.path(), sandbox.data_dir() + "/vantu.db");

  EXPECT_EQ(applied_migrations(db.connection()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(column_names(db, "settings"), (QStringList{"key", "value"}));
  EXPECT_EQ(column_names(db, "captures"),
            (QStringList{"id", "created_at", "kind", "format", "word_count", "line_count",
                         "block_count", "os", "model_id", "model_version", "plain_text",
                         "tree_json", "pinned", "source_name", "clean_json"}));
  // sqlite_master keeps the text of the CREATE statement, so this pins the index definition word
  // for word, including the WHERE that limits it to pinned rows.
  EXPECT_EQ(first_value(db, "SELECT sql FROM sqlite_master WHERE name = 'captures_pinned'"),
            "CREATE INDEX captures_pinned ON captures (pinned) WHERE pinned = 1");
  EXPECT_EQ(first_value(db, "SELECT sql FROM sqlite_master WHERE name = 'captures_created_at'"),
            "CREATE INDEX captures_created_at ON captures (created_at DESC)");
  EXPECT_EQ(first_value(db, "PRAGMA journal_mode"), "wal");
  // Unlike the WAL mode, which is stored in the file, synchronous belongs to a connection, so this
  // shows what opening a connection sets.
  EXPECT_EQ(first_value(db, "PRAGMA synchronous"), "2");  // FULL
}

TEST(Database, CapturesAreTheUsersAlone) {
  testing::XdgSandbox sandbox;
  {
    // The block ends this Database, and with it this thread's connection, before the permissions
    // are looked at and loosened.
    Database db(Database::default_path());
    db.execute("INSERT INTO settings (key, value) VALUES ('a', 'b')");
  }
  // Keeps just the group and other bits, so an empty result means that nobody but the owner has
  // access; the owner's own bits are not judged.
  const auto mode = [](const QString& path) {
    return QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
  };
  EXPECT_EQ(mode(sandbox.data_dir()), QFile::Permissions());
  EXPECT_EQ(mode(sandbox.data_dir() + "/vantu.db"), QFile::Permissions());
  // A file and folder an earlier version left open are closed.
  ASSERT_TRUE(QFile::setPermissions(sandbox.data_dir(), QFile::Permissions(0x7755)));
  // Qt's permission digits stand for owner, user, group and other, so 0x6644 lets group and others
  // read the file.
  ASSERT_TRUE(QFile::setPermissions(sandbox.data_dir() + "/vantu.db", QFile::Permissions(0x6644)));
  Database again(Database::default_path());
  // This read has to come before the two checks below, because the file is opened on first use and
  // that is when the modes are tightened. It also shows that the stored row survived.
  EXPECT_EQ(first_value(again, "SELECT value FROM settings"), "b");
  EXPECT_EQ(mode(sandbox.data_dir()), QFile::Permissions());
  EXPECT_EQ(mode(sandbox.data_dir() + "/vantu.db"), QFile::Permissions());
}

// A file a newer version migrated further is refused before anything is written to it.
TEST(Database, AFileOfANewerSchemaIsRefusedAndLeftAsItIs) {
  QTemporaryDir dir;
  const QString path = dir.filePath("vantu.db");
  // The tables are those of the current schema; the extra row with version 4 is the one sign of a
  // newer file, so the refusal must come from schema_migrations.
  make_old_database(path, kSchemaVersion, [](QSqlQuery& query) {
    ASSERT_TRUE(
        query.exec("INSERT INTO schema_migrations (version, description, applied_at) "
                   "VALUES (4, 'from the future', 'now')"));
  });
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  Database db(path);
  try {
    db.connection();
    // Records the failure without leaving the test, so the comparison of the bytes below still
    // runs.
    ADD_FAILURE() << "opened";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "cannot open the database " + path.toStdString() +
                               ": it was made by a newer version of Vantu (schema version 4; "
                               "this version knows up to 3), so it was left as it is. Update "
                               "Vantu to use it.");
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Switching the journal to WAL would already change the file's header, so equal bytes prove that
  // the version check comes before that switch.
  EXPECT_EQ(file.readAll(), before);
  EXPECT_FALSE(QFile::exists(path + "-wal"));
}

TEST(Database, OlderFilesAreBroughtForwardWithEveryRowKept) {
  for (const int version : {1, 2}) {
    SCOPED_TRACE(version);
    QTemporaryDir dir;
    const QString path = dir.filePath("vantu.db");
    // Version 1 has no pinned column, so both the column and its value drop out of the INSERT. For
    // version 2 it ends in "tree_json, pinned) VALUES (..., '[]', 1)".
    const QString columns = version == 1 ? "" : ", pinned";
    const QString pinned = version == 1 ? "" : ", 1";
    make_old_database(path, version, [&](QSqlQuery& query) {
      for (const char* id : {"1", "2", "3"}) {
        // Every %2 is replaced by the id: id 2 gives the date 2026-01-02 and the text "text 2", so
        // a row mixed up in the rebuild would show.
        ASSERT_TRUE(query.exec(QString("INSERT INTO captures (id, created_at, kind, format, "
                                       "word_count, line_count, block_count, os, model_id, "
                                       "model_version, plain_text, tree_json%1) VALUES (%2, "
                                       "'2026-01-0%2T10:00:00.000Z', 'session', 'markdown', 4, "
                                       "2, 1, 'linux', 'm', '1', 'text %2', '[]'%3)")
                                   .arg(columns, id, pinned)));
      }
      // The newest capture was deleted before the upgrade: its id must not come back.
      ASSERT_TRUE(query.exec("DELETE FROM captures WHERE id = 3"));
      ASSERT_TRUE(query.exec("INSERT INTO settings (key, value) VALUES ('defaultFormat', 'rich')"));
    });

    Database db(path);
    EXPECT_EQ(applied_migrations(db.connection()), (std::vector<int>{1, 2, 3}));
    // The last two columns are asked for as IS NULL because toString gives an empty text for NULL
    // as well as for ''.
    QSqlQuery rows = db.query(
        "SELECT id, created_at, kind, format, word_count, line_count, block_count, os, model_id, "
        "model_version, plain_text, tree_json, pinned, source_name IS NULL, clean_json IS NULL "
        "FROM captures ORDER BY id");
    for (const int id : {1, 2}) {
      ASSERT_TRUE(rows.next());
      QStringList values;
      for (int i = 0; i < 15; ++i) values << rows.value(i).toString();
      // Rows from version 1 get the column default 0 for pinned; those from version 2 keep the 1
      // they were inserted with.
      EXPECT_EQ(values, (QStringList{
                            QString::number(id), QString("2026-01-0%1T10:00:00.000Z").arg(id),
                            "session", "markdown", "4", "2", "1", "linux", "m", "1",
                            QString("text %1").arg(id), "[]", version == 1 ? "0" : "1", "1", "1"}));
    }
    EXPECT_FALSE(rows.next());
    EXPECT_EQ(first_value(db, "SELECT value FROM settings WHERE key = 'defaultFormat'"), "rich");

    const ExecuteResult inserted = db.execute(
        "INSERT INTO captures (created_at, kind, format, word_count, line_count, block_count, os, "
        "model_id, model_version, plain_text, tree_json, source_name) VALUES "
        "('2026-02-01T00:00:00.000Z', 'document', 'plain', 0, 0, 0, 'linux', 'm', '1', '', '[]', "
        "'a.pdf')");
    // Ids 1 and 2 are left, but the counter stood at 3 when row 3 was deleted. Had the rebuild
    // counted from the copied rows, this would be 3.
    EXPECT_EQ(inserted.lastInsertId, 4);
  }
}

TEST(Database, EachMigrationRunsOnceAndAFailedOneLeavesNoTrace) {
  QTemporaryDir dir;
  const QString path = dir.filePath("vantu.db");
  // A leftover table in the way of the rebuild makes migration 3 fail half-way through.
  make_old_database(path, 2, [](QSqlQuery& query) {
    ASSERT_TRUE(query.exec("CREATE TABLE captures_new (x)"));
    ASSERT_TRUE(query.exec("INSERT INTO settings (key, value) VALUES ('onboarded', 'true')"));
  });
  {
    // The block closes this connection before make_old_database opens the same file again.
    Database db(path);
    try {
      db.connection();
      FAIL() << "migration 3 should fail";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(),
                "cannot apply migration 3 (documents and cleaners): table captures_new already "
                "exists");
    }
  }
  make_old_database(path, 2, [](QSqlQuery& query) {
    ASSERT_TRUE(query.exec("SELECT COUNT(*) FROM pragma_table_info('captures')"));
    ASSERT_TRUE(query.next());
    // Twelve columns from the first migration and pinned from the second; the rebuilt table would
    // have 15.
    EXPECT_EQ(query.value(0).toInt(), 13);  // still the version 2 table
    ASSERT_TRUE(query.exec("DROP TABLE captures_new"));
  });

  Database db(path);
  EXPECT_EQ(applied_migrations(db.connection()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(first_value(db, "SELECT value FROM settings WHERE key = 'onboarded'"), "true");
  // Opening again applies nothing twice.
  Database again(path);
  // A second Database has its own once flag, so it goes through the migration step again and must
  // find nothing to do.
  EXPECT_EQ(first_value(again, "SELECT COUNT(*) FROM schema_migrations"), "3");
}

TEST(Database, QueryErrorsCarryTheDatabaseMessage) {
  QTemporaryDir dir;
  Database db(dir.filePath("vantu.db"));
  const struct {
    const char* sql;
    const char* message;
  } cases[] = {
      {"INSERT INTO captures (created_at, kind, format, word_count, line_count, block_count, os, "
       "model_id, model_version, plain_text, tree_json) VALUES ('t', 'photo', 'plain', 0, 0, 0, "
       "'linux', 'm', '1', '', '[]')",
       "CHECK constraint failed: kind IN ('capture', 'session', 'document')"},
      {"SELECT nope FROM captures", "no such column: nope"},
  };
  for (const auto& c : cases) {
    try {
      // The SELECT goes through execute as well, since an unknown column already fails when the
      // statement is prepared.
      db.execute(c.sql);
      ADD_FAILURE() << c.sql;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

TEST(Database, AnUnopenableFileNamesThePath) {
  QTemporaryDir dir;
  const QString path = dir.filePath("vantu.db");
  ASSERT_TRUE(QDir().mkpath(path));  // a directory where the file should be
  Database db(path);
  try {
    db.connection();
    FAIL() << "opening a directory should fail";
  } catch (const Error& e) {
    // rfind with position 0 tests for a prefix; the reason after the colon is left open.
    EXPECT_EQ(e.message().rfind("cannot open the database " + path.toStdString() + ": ", 0), 0u)
        << e.message();
  }
}

TEST(Database, EveryThreadWritesThroughItsOwnConnection) {
  QTemporaryDir dir;
  Database db(dir.filePath("vantu.db"));
  // Creates and migrates the file before the threads start, so they compete over writes alone.
  db.execute("INSERT INTO settings (key, value) VALUES ('main', 'x')");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&db, t] {
      for (int i = 0; i < 25; ++i) {
        // Keys such as "t2-7" differ between threads and rounds, so the primary key cannot clash.
        // An Error thrown here, for a locked database say, would leave the thread function and end
        // the test program.
        db.execute("INSERT INTO settings (key, value) VALUES (?, 'x')",
                   {QString("t%1-%2").arg(t).arg(i)});
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // 1 row from the main thread and 4 × 25 from the others.
  EXPECT_EQ(first_value(db, "SELECT COUNT(*) FROM settings"), "101");
}

}  // namespace
}  // namespace vantu::store
