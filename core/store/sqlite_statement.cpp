/*
 * Runs prepared statements through SQLite's C interface on the connection that Qt opened.
 * sqlite_handle takes the native pointer out of the Qt driver, and a statement is then prepared by
 * its constructor, given its parameters, stepped row by row and read by column. SQLite failures
 * become Error with the connection's own message.
 */
#include "core/store/sqlite_statement.h"

#include <QSqlDriver>
#include <QVariant>

#include "core/base/errors.h"
#include "core/store/sqlite_library.h"

namespace vantu::store {

sqlite3* sqlite_handle(const QSqlDatabase& db) {
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  // The type name is checked before the cast below, because the variant's bytes are a sqlite3
  // pointer only for the SQLite driver. A missing driver gives an invalid variant and ends here
  // too.
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
    throw Error("the database connection is not an SQLite connection");
  }
  sqlite3* native = *static_cast<sqlite3* const*>(handle.constData());
  if (!native) throw Error("the database connection is not open");
  return native;
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : m_db(db) {
  // The length is passed because a string_view need not end in a zero byte. On failure SQLite
  // leaves the statement null, so throwing from the constructor, which skips the destructor, leaks
  // nothing.
  if (SQLITE(sqlite3_prepare_v2)(db, sql.data(), static_cast<int>(sql.size()), &m_statement,
                                 nullptr) != SQLITE_OK) {
    throw Error(SQLITE(sqlite3_errmsg)(db));
  }
}

SqliteStatement::~SqliteStatement() { SQLITE(sqlite3_finalize)(m_statement); }

void SqliteStatement::bind(const QVariantList& params) {
  for (int i = 0; i < params.size(); ++i) {
    const QVariant& param = params[i];
    // SQLite numbers parameters from 1, the list from 0.
    const int at = i + 1;
    int result = SQLITE_OK;
    switch (param.typeId()) {
      case QMetaType::UnknownType:
        result = SQLITE(sqlite3_bind_null)(m_statement, at);
        break;
      case QMetaType::Bool:
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::Long:
      case QMetaType::LongLong:
        result = SQLITE(sqlite3_bind_int64)(m_statement, at, param.toLongLong());
        break;
      case QMetaType::Double:
        result = SQLITE(sqlite3_bind_double)(m_statement, at, param.toDouble());
        break;
      default: {
        const QByteArray text = param.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local array is
        // gone before the statement is stepped.
        result = SQLITE(sqlite3_bind_text)(m_statement, at, text.constData(),
                                           static_cast<int>(text.size()), SQLITE_TRANSIENT);
      }
    }
    if (result != SQLITE_OK) throw Error(SQLITE(sqlite3_errmsg)(m_db));
  }
}

bool SqliteStatement::step() {
  const int result = SQLITE(sqlite3_step)(m_statement);
  if (result != SQLITE_ROW && result != SQLITE_DONE) throw Error(SQLITE(sqlite3_errmsg)(m_db));
  return result == SQLITE_ROW;
}

int SqliteStatement::column_index(std::string_view name) const {
  const int count = SQLITE(sqlite3_column_count)(m_statement);
  for (int i = 0; i < count; ++i) {
    if (name == SQLITE(sqlite3_column_name)(m_statement, i)) return i;
  }
  return -1;
}

bool SqliteStatement::is_null(int column) const {
  return SQLITE(sqlite3_column_type)(m_statement, column) == SQLITE_NULL;
}

// The view points into SQLite's memory and holds only until the next step or the statement's end.
// NULL gives an empty view, so is_null is what tells it from empty text. The text is fetched
// before its length, so the byte count is that of the UTF-8 form.
std::string_view SqliteStatement::text(int column) const {
  const auto* text =
      reinterpret_cast<const char*>(SQLITE(sqlite3_column_text)(m_statement, column));
  if (!text) return {};
  return {text, static_cast<std::size_t>(SQLITE(sqlite3_column_bytes)(m_statement, column))};
}

std::int64_t SqliteStatement::integer(int column) const {
  return SQLITE(sqlite3_column_int64)(m_statement, column);
}

}  // namespace vantu::store
