/*
 * Holds the process's single SQLite library object, created at first use.
 */
#include "core/store/sqlite_library.h"

namespace vantu::store {

LazyLibrary& libsqlite() {
  static LazyLibrary library("sqlite3", 0);
  return library;
}

}  // namespace vantu::store
