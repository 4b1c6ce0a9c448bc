// Following the store when something else changes it: vantu-cli may save, delete or set while the
// app runs, and every open list must show what the store holds. The database file and its
// write-ahead log are watched; after a change settles, the store tells whether another connection
// committed (SQLite's data_version), and only then the windows hear of it.
#pragma once

#include <QFileSystemWatcher>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/store/database.h"

namespace vantu::app {

// How long the files must stay still before the store is asked: one save touches them a few times.
inline constexpr std::chrono::milliseconds kStoreSettle{150};

class StoreWatch {
 public:
  // `changed` runs on the GUI thread after a commit by any other connection: another process, or
  // one of the app's own workers. GUI thread.
  StoreWatch(store::Database& db, std::function<void()> changed);

  // Asks the store now whether another connection committed since the last time; runs `changed`
  // when one did. Never fails: an unreadable store counts as unchanged. GUI thread.
  void check();

 private:
  void watch_files();

  store::Database& m_db;
  std::function<void()> m_changed;
  QFileSystemWatcher m_watcher;
  QTimer m_settle;
  std::optional<std::int64_t> m_version;
};

}  // namespace vantu::app
