/*
 * Changes the held screenshot and the tray items, or hands out the screenshot, under their
 * mutexes.
 */
#include "app/app_state.h"

namespace vantu::app {

void CaptureState::replace(Shot shot) {
  std::lock_guard lock(m_mutex);
  m_shot = std::move(shot);
}

std::optional<Shot> CaptureState::take() {
  std::lock_guard lock(m_mutex);
  std::optional<Shot> shot = std::move(m_shot);
  // Moving from an optional leaves it engaged with a moved-from Shot, so this reset is what
  // empties the state.
  m_shot.reset();
  return shot;
}

std::optional<Shot> CaptureState::peek() const {
  std::lock_guard lock(m_mutex);
  return m_shot;
}

void CaptureState::drop() {
  // Declared outside the lock's scope, so the image is released only after the mutex is free
  // again.
  std::optional<Shot> dropped;
  {
    std::lock_guard lock(m_mutex);
    dropped.swap(m_shot);
  }
}

void CaptureState::drop_if(qint64 cache_key) {
  std::optional<Shot> dropped;
  {
    std::lock_guard lock(m_mutex);
    if (m_shot && m_shot->image.cacheKey() == cache_key) dropped.swap(m_shot);
  }
}

void TrayState::set(TrayItems items) {
  std::lock_guard lock(m_mutex);
  m_items = std::move(items);
}

void TrayState::with_items(const std::function<void(TrayItems&)>& change) {
  std::lock_guard lock(m_mutex);
  if (m_items) change(*m_items);
}

}  // namespace vantu::app
