// SQLite's own statement interface on a connection QtSql opened. The store uses it where QtSql's
// per-value conversions cost too much (reading capture rows: their text arrives as UTF-8 views,
// with no UTF-16 round trip) and where QtSql cannot go (running a migration script). Internal to
// the store.
#pragma once

#include <QSqlDatabase>
#include <QVariantList>
#include <cstdint>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vantu::store {

// The SQLite handle under an open QSQLITE connection. Throws Error when there is none.
sqlite3* sqlite_handle(const QSqlDatabase& db);

// One prepared statement; finalized when it goes. Use it on the connection's thread only.
class SqliteStatement {
 public:
  // Throws Error with SQLite's message when the SQL does not prepare.
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Binds positional parameters as Database::query does: strings (null ones too) as text,
  // integers and booleans as integers, doubles as reals, an invalid QVariant as NULL.
  void bind(const QVariantList& params);

  // Steps once: true when a row is ready, false when done. Throws Error with SQLite's message.
  bool step();

  // The column of that name in the result, or -1.
  int column_index(std::string_view name) const;

  // The current row's value in a column. A text view lives until the next step.
  bool is_null(int column) const;
  std::string_view text(int column) const;
  std::int64_t integer(int column) const;

 private:
  sqlite3* m_db;
  sqlite3_stmt* m_statement = nullptr;
};

}  // namespace vantu::store
