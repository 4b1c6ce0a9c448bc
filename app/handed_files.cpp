/*
 * Keeps a set of paths per page label, with one mutex around each operation; a path matches only
 * as the same string it was handed as.
 */
#include "app/handed_files.h"

namespace vantu::app {

void HandedFiles::hand(const QString& page, const QString& path) {
  const std::lock_guard lock(m_mutex);
  m_handed[page].insert(path);
}

bool HandedFiles::was_handed(const QString& page, const QString& path) const {
  const std::lock_guard lock(m_mutex);
  const auto found = m_handed.find(page);
  return found != m_handed.end() && found->second.contains(path);
}

void HandedFiles::drop(const QString& page) {
  const std::lock_guard lock(m_mutex);
  m_handed.erase(page);
}

}  // namespace vantu::app
