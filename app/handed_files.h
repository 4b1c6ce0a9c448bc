// The files the user handed to each page, by dropping them on its window or choosing them in its
// file chooser: the only files that page may have read. A page names a file by its path and
// could name any path at all, so the native side keeps what it handed over and reads nothing else.
// Thread-safe: files are handed on the GUI thread and looked up by the readings' workers.
#pragma once

#include <QString>
#include <map>
#include <mutex>
#include <set>

namespace vantu::app {

class HandedFiles {
 public:
  // `page` is the calling page's label as in Caller (unique to its window's bridge).
  void hand(const QString& page, const QString& path);
  bool was_handed(const QString& page, const QString& path) const;
  // The page is gone: what it was handed goes with it.
  void drop(const QString& page);

 private:
  mutable std::mutex m_mutex;
  std::map<QString, std::set<QString>> m_handed;
};

}  // namespace vantu::app
