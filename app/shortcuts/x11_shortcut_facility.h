// Global shortcuts under X11: each combination is grabbed on the root window through the X server,
// also with Num Lock and Caps Lock on, and the key events are read from the connection Qt already
// has, through a native event filter.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <vector>

#include "app/shortcuts/shortcut_facility.h"

namespace vantu::app {

// The reason given for a combination another X client has grabbed.
inline constexpr char kTakenReason[] =
    "the key combination is already taken by another application";

class X11ShortcutFacility : public ShortcutFacility, public QAbstractNativeEventFilter {
 public:
  // Installs itself as a native event filter of the application.
  explicit X11ShortcutFacility(xcb_connection_t* connection);
  ~X11ShortcutFacility() override;

  void register_shortcut(const QString& accelerator, std::function<void()> on_press) override;
  void unregister_all() override;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  struct Binding {
    std::vector<std::uint8_t> keycodes;
    std::uint16_t modifiers = 0;
    std::function<void()> on_press;
    bool held = false;
  };

  void ungrab(const Binding& binding);
  Binding* find(std::uint8_t keycode, std::uint16_t state);

  xcb_connection_t* m_connection;
  std::vector<std::uint32_t> m_roots;
  xcb_key_symbols_t* m_symbols;
  std::vector<Binding> m_bindings;
  std::uint32_t m_last_release_time = 0;
  std::uint8_t m_last_release_keycode = 0;
};

}  // namespace vantu::app
