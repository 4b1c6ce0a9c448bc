/*
 * Running jobs sit in one map: start adds an entry under a new serial, and only finish or abandon
 * removes it.
 */
#include "app/bridge/jobs.h"

#include "core/base/errors.h"

namespace vantu::app {

JobRegistry::Started JobRegistry::start(const QString& label, std::int64_t id,
                                        const std::string& kind) {
  const Key key{label, id};
  if (m_jobs.count(key) > 0) {
    throw Error("job " + std::to_string(id) + " is already running in this window");
  }
  // The replaced job keeps its entry until its own finish, so its id stays taken meanwhile.
  if (!kind.empty()) {
    for (auto& [other, entry] : m_jobs) {
      if (other.first == label && entry.kind == kind) entry.stop.request_stop();
    }
  }
  Entry& entry = m_jobs.emplace(key, Entry{m_next_serial++, kind, {}}).first->second;
  return Started{entry.serial, entry.stop.get_token()};
}

void JobRegistry::finish(const QString& label, std::int64_t id, std::uint64_t serial) {
  const auto it = m_jobs.find(Key{label, id});
  // If abandon dropped job 1 with serial 3 and a new page started job 1 as serial 4, the old job's
  // late finish with 3 must leave the new entry alone.
  if (it != m_jobs.end() && it->second.serial == serial) m_jobs.erase(it);
}

bool JobRegistry::cancel(const QString& label, std::int64_t id) {
  const auto it = m_jobs.find(Key{label, id});
  if (it == m_jobs.end()) return false;
  it->second.stop.request_stop();
  return true;
}

void JobRegistry::abandon(const QString& label) {
  for (auto it = m_jobs.begin(); it != m_jobs.end();) {
    if (it->first.first == label) {
      // Stop comes first, because erasing the entry destroys its stop source.
      it->second.stop.request_stop();
      it = m_jobs.erase(it);
    } else {
      ++it;
    }
  }
}

void JobRegistry::stop_all() {
  for (auto& [key, entry] : m_jobs) entry.stop.request_stop();
}

}  // namespace vantu::app
