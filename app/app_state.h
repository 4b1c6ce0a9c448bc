// The two pieces of native state shared by every command and handler for the life of the process:
// the screenshot held for the capture in progress, and the tray items that carry the shortcut
// hints. Each sits behind one mutex, held only while its content is read or replaced; no code
// holds both.
#pragma once

#include <QAction>
#include <QImage>
#include <QPointer>
#include <functional>
#include <mutex>
#include <optional>

namespace vantu::app {

// The held screenshot: one display's full image in device pixels, kept as raw 8-bit pixels
// (never encoded) until a page asks for it.
struct Shot {
  QImage image;
};

class CaptureState {
 public:
  // Holds a new screenshot, replacing any earlier one.
  void replace(Shot shot);
  // Takes the screenshot out, leaving nothing held.
  std::optional<Shot> take();
  // The held screenshot without taking it. The pixels are shared, not copied, and stay valid
  // after the state lets go of them.
  std::optional<Shot> peek() const;
  // Drops the held screenshot, if any.
  void drop();
  // Drops the held screenshot if it is the one with this QImage::cacheKey (a newer one stays).
  void drop_if(qint64 cache_key);

 private:
  mutable std::mutex m_mutex;
  std::optional<Shot> m_shot;
};

// The tray menu's "Capture Text" and "Start Collect Session" items.
struct TrayItems {
  QPointer<QAction> capture;
  QPointer<QAction> collect;
};

class TrayState {
 public:
  void set(TrayItems items);
  // Runs `change` on the items under the mutex; nothing happens before the tray is built.
  void with_items(const std::function<void(TrayItems&)>& change);

 private:
  std::mutex m_mutex;
  std::optional<TrayItems> m_items;
};

}  // namespace vantu::app
