#include "core/store/database.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "core/base/errors.h"
#include "core/base/files.h"
#include "core/base/paths.h"
#include "core/store/migrations.h"

namespace vantu::store {
namespace {

// How long a writer waits for another process's write to finish before giving up. Writes are
// single short statements, so reaching this means something is stuck, not busy.
constexpr int kBusyTimeoutMs = 30000;

std::atomic<std::uint64_t> g_next_database{1};
std::atomic<std::uint64_t> g_next_thread{1};

// The connections the current thread opened, removed from Qt's registry when the thread ends so a
// finished worker leaves no open file behind.
struct ThreadConnections {
  std::uint64_t serial = g_next_thread++;
  std::vector<QString> names;

  ~ThreadConnections() {
    for (const QString& name : names) QSqlDatabase::removeDatabase(name);
  }
};

thread_local ThreadConnections t_connections;

QString connection_name(std::uint64_t database) {
  return QStringLiteral("vantu.store.%1.%2").arg(database).arg(t_connections.serial);
}

std::string message_of(const QSqlError& error) {
  const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
  return text.toStdString();
}

void run_pragma(QSqlDatabase& db, const QString& pragma) {
  QSqlQuery query(db);
  if (!query.exec(pragma)) throw Error(message_of(query.lastError()));
}

// Switches a new file to the write-ahead log. The switch needs the file to itself, and SQLite
// reports "database is locked" at once, without waiting, when another process opens the new file
// at the same moment; so it waits here, as long as any writer would.
void use_write_ahead_log(QSqlDatabase& db) {
  QSqlQuery query(db);
  QElapsedTimer waited;
  waited.start();
  while (true) {
    if (query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next() &&
        query.value(0).toString() == QStringLiteral("wal")) {
      return;
    }
    if (query.exec(QStringLiteral("PRAGMA journal_mode = WAL"))) return;
    const QString code = query.lastError().nativeErrorCode();
    const bool busy = code == QStringLiteral("5") || code == QStringLiteral("6");
    if (!busy || waited.elapsed() > kBusyTimeoutMs) throw Error(message_of(query.lastError()));
    QThread::msleep(10);
  }
}

// A file that a newer version of the app migrated further than this one can has a schema this
// one does not know; it is refused before anything is written to it.
void refuse_newer_schema(QSqlDatabase& db) {
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
                                 "'schema_migrations'"))) {
    throw Error(message_of(query.lastError()));
  }
  if (!query.next()) return;
  if (!query.exec(QStringLiteral("SELECT max(version) FROM schema_migrations"))) {
    throw Error(message_of(query.lastError()));
  }
  const int newest = query.next() ? query.value(0).toInt() : 0;
  if (newest <= kSchemaVersion) return;
  throw Error("it was made by a newer version of Vantu (schema version " + std::to_string(newest) +
              "; this version knows up to " + std::to_string(kSchemaVersion) +
              "), so it was left as it is. Update Vantu to use it.");
}

}  // namespace

Database::Database(QString path) : m_path(std::move(path)), m_serial(g_next_database++) {}

Database::~Database() {
  const QString name = connection_name(m_serial);
  auto& names = t_connections.names;
  if (std::erase(names, name) > 0) QSqlDatabase::removeDatabase(name);
}

QString Database::default_path() { return paths::data_dir() + "/vantu.db"; }

QSqlDatabase Database::connection() {
  const QString name = connection_name(m_serial);
  QSqlDatabase db = QSqlDatabase::database(name, false);
  if (!db.isValid()) db = open_connection(name);
  std::call_once(m_migrated, [&] { apply_migrations(db); });
  return db;
}

QSqlDatabase Database::open_connection(const QString& name) {
  const std::string lead = "cannot open the database " + m_path.toStdString() + ": ";
  try {
    // Captures are private text, as the cache's files are: the folder 0700, the file 0600 (the
    // log and shared-memory files beside it take the file's mode).
    paths::make_private_dir(QFileInfo(m_path).absolutePath());
    files::make_private_file(m_path);
  } catch (const Error& e) {
    throw Error(lead + e.message());
  }
  std::string problem;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
      problem = message_of(db.lastError());
    } else {
      try {
        refuse_newer_schema(db);
        // The log keeps readers and the one writer out of each other's way across processes;
        // FULL syncs the log on every commit, so a commit that returned is on the disk.
        use_write_ahead_log(db);
        run_pragma(db, QStringLiteral("PRAGMA synchronous = FULL"));
      } catch (const Error& e) {
        problem = e.message();
        db.close();
      }
    }
    if (problem.empty()) {
      t_connections.names.push_back(name);
      return db;
    }
  }
  // The failed connection is out of scope, so it can leave the registry without a warning.
  QSqlDatabase::removeDatabase(name);
  throw Error(lead + problem);
}

QSqlQuery Database::query(const QString& sql, const QVariantList& params) {
  QSqlQuery query(connection());
  query.setForwardOnly(true);
  if (!query.prepare(sql)) throw Error(message_of(query.lastError()));
  for (const QVariant& param : params) {
    // Qt keeps null and empty strings apart; SQL text does not, so both bind as ''.
    const bool null_text = param.typeId() == QMetaType::QString && param.toString().isNull();
    query.addBindValue(null_text ? QVariant(QStringLiteral("")) : param);
  }
  if (!query.exec()) throw Error(message_of(query.lastError()));
  return query;
}

ExecuteResult Database::execute(const QString& sql, const QVariantList& params) {
  QSqlQuery run = query(sql, params);
  ExecuteResult result;
  result.rowsAffected = run.numRowsAffected();
  const QVariant id = run.lastInsertId();
  if (id.isValid()) result.lastInsertId = id.toLongLong();
  return result;
}

}  // namespace vantu::store
