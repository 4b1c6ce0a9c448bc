// The store's SQLite database: the one file vantu.db in the data directory that holds the settings
// and the captures. The desktop app uses it from its GUI thread and its workers while vantu-cli may
// use it from another process, so every thread gets a connection of its own, the journal is a
// write-ahead log synced on every commit (a committed capture survives a crash or power loss), and
// a writer waits for another writer instead of failing with "database is locked".
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vantu::store {

// What a statement that changes rows reports.
struct ExecuteResult {
  std::int64_t rowsAffected = 0;
  std::optional<std::int64_t> lastInsertId;  // only when the statement inserted a row
};

class Database {
 public:
  // The database file at `path`; nothing is opened until first use.
  explicit Database(QString path);
  // Closes the calling thread's connection. Connections other threads opened close when those
  // threads end.
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // <data dir>/vantu.db. Throws Error when the data directory is unknown.
  static QString default_path();

  const QString& path() const { return m_path; }

  // The calling thread's open connection. The first use in the process creates the directory
  // (mode 0700) and the file (mode 0600) and brings the schema up to date; a file of a newer
  // schema than this version knows is refused and left as it is. Throws Error ("cannot open the
  // database ...: ...", "cannot apply migration ...: ..."). Thread-safe; the connection must stay
  // on this thread.
  QSqlDatabase connection();

  // Prepares and runs one statement with positional parameters on the calling thread's
  // connection and gives the query positioned before its first row. A QString parameter binds as
  // text even when it is a null QString; SQL NULL is an invalid QVariant(). Throws Error with the
  // database's message.
  QSqlQuery query(const QString& sql, const QVariantList& params = {});

  // As query, for statements that change rows.
  ExecuteResult execute(const QString& sql, const QVariantList& params = {});

 private:
  QSqlDatabase open_connection(const QString& name);

  QString m_path;
  std::uint64_t m_serial;
  std::once_flag m_migrated;
};

}  // namespace vantu::store
