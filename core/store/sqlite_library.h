// SQLite's own interface, for what Qt Sql does not offer on the connection it opened: migrations
// and reading capture rows. The library is loaded with the first call, so only the commands that
// open the store load it: it binds all of its 1,600 symbols as it loads, a fifth of what starting
// vantu-cli otherwise costs. Each function is looked up once, at its first call.
#pragma once

#include <sqlite3.h>

#include "core/base/lazy_library.h"

namespace vantu::store {

// libsqlite3.so.0, the library Qt's SQLite driver opens the connection with.
LazyLibrary& libsqlite();

}  // namespace vantu::store

// The SQLite function `name`, typed as its declaration: SQLITE(sqlite3_step)(statement).
#define SQLITE(name)                                                           \
  ([] {                                                                        \
    static const auto function = LAZY_CALL(::vantu::store::libsqlite(), name); \
    return function;                                                           \
  }())
