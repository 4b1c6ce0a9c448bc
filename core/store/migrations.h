// The schema of vantu.db and how a database file is brought up to it: three forward-only
// migrations, applied in ascending order, each exactly once. Which versions a file has is kept in
// the table schema_migrations, written in the same transaction as the migration itself, so a crash
// never leaves a migration half applied or applied but unrecorded.
#pragma once

#include <QSqlDatabase>
#include <span>
#include <string_view>
#include <vector>

namespace vantu::store {

struct Migration {
  int version;
  std::string_view description;
  std::string_view sql;  // one or more statements, run as one script
};

// The schema version a fully migrated database has.
inline constexpr int kSchemaVersion = 3;

// The migrations in the order they are applied.
std::span<const Migration> migrations();

// The versions recorded as applied in an open database, ascending; empty for a new file.
// Throws Error with the database's message. Runs on the connection's thread.
std::vector<int> applied_migrations(const QSqlDatabase& db);

// Applies every migration up to `up_to` that the database has not had yet, each in its own
// immediate transaction (so two processes opening a new file at once apply each one only once).
// Throws Error "cannot apply migration N (description): <database message>"; the failed
// migration leaves no trace. Runs on the connection's thread.
void apply_migrations(const QSqlDatabase& db, int up_to = kSchemaVersion);

}  // namespace vantu::store
