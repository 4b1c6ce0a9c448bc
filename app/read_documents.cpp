/*
 * One map entry per window, guarded by one mutex, carries a reading from begin through keep to
 * take, with the job id checked at each step so that a late worker cannot disturb a newer reading.
 */
#include "app/read_documents.h"

namespace vantu::app {

void ReadDocuments::begin(const QString& window, std::int64_t job) {
  const std::lock_guard lock(m_mutex);
  Held& held = m_held[window];
  // With job 5 held, a begin for job 4 leaves the entry and its result alone.
  if (held.job <= job) held = Held{job, nullptr};
}

void ReadDocuments::keep(const QString& window, std::int64_t job, Read read) {
  auto held = std::make_shared<const Read>(std::move(read));
  const std::lock_guard lock(m_mutex);
  const auto it = m_held.find(window);
  if (it != m_held.end() && it->second.job == job) it->second.read = std::move(held);
}

std::shared_ptr<const ReadDocuments::Read> ReadDocuments::take(const QString& window,
                                                               std::int64_t job) {
  const std::lock_guard lock(m_mutex);
  const auto it = m_held.find(window);
  if (it == m_held.end() || it->second.job != job || !it->second.read) return nullptr;
  auto read = std::move(it->second.read);
  m_held.erase(it);
  return read;
}

void ReadDocuments::drop(const QString& window) {
  const std::lock_guard lock(m_mutex);
  m_held.erase(window);
}

}  // namespace vantu::app
