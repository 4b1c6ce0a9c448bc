/*
 * Turns bursts of file signals into a single question to the store. Either watcher signal restarts
 * a one-shot timer, whose timeout runs check(), and check() compares the store's data_version with
 * the one kept in m_version. The constructor's own check() sets that first value and so reports
 * nothing.
 */
#include "app/store_watch.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

namespace vantu::app {
namespace {

constexpr char kLogSuffix[] = "-wal";

}  // namespace

StoreWatch::StoreWatch(store::Database& db, std::function<void()> changed)
    : m_db(db), m_changed(std::move(changed)) {
  m_settle.setSingleShot(true);
  m_settle.setInterval(kStoreSettle);
  QObject::connect(&m_settle, &QTimer::timeout, [this] { check(); });
  // A file that is replaced or made anew (the log comes and goes with the connections) shows in
  // its directory first.
  QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, [this] {
    watch_files();
    m_settle.start();
  });
  QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, [this] { m_settle.start(); });
  const QString dir = QFileInfo(m_db.path()).absolutePath();
  QDir().mkpath(dir);
  m_watcher.addPath(dir);
  watch_files();
  check();
}

// The watcher drops a file that is deleted or renamed, so paths are added again once they exist;
// those still watched are skipped.
void StoreWatch::watch_files() {
  for (const QString& path : {m_db.path(), m_db.path() + kLogSuffix}) {
    if (QFileInfo::exists(path) && !m_watcher.files().contains(path)) m_watcher.addPath(path);
  }
}

void StoreWatch::check() {
  std::optional<std::int64_t> version;
  try {
    QSqlQuery query = m_db.query(QStringLiteral("PRAGMA data_version"));
    if (query.next()) version = query.value(0).toLongLong();
  } catch (...) {
    return;
  }
  const bool changed = m_version && version && *version != *m_version;
  // Stored before the callback runs, so a check() made from inside it does not report the same
  // commit again.
  if (version) m_version = version;
  if (changed) m_changed();
}

}  // namespace vantu::app
