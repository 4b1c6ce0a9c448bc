// Global shortcuts under X11: each combination is grabbed on the root window through the X server,
// also with Num Lock and Caps Lock on, and the key events are read from the connection Qt already
// has, through a native event filter that leaves them to Qt as well (Qt takes its user time from
// them). When the keyboard mapping or layout changes, the grabs move to the keys' new codes.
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

  // Unregisters everything, then registers the requests in turn; a refused one does not stop the
  // next. Answers before it returns.
  void bind(std::vector<ShortcutRequest> requests,
            std::function<void(ShortcutRefusals)> done) override;
  void unbind_all() override { unregister_all(); }
  bool available() const override { return true; }

  // Registers one accelerator text; each press calls `on_press` on the GUI thread. Throws Error
  // with the reason when the text cannot be read, the combination is already registered here, or
  // another application holds it.
  void register_shortcut(const QString& accelerator, std::function<void()> on_press);
  // Unregisters every shortcut registered here. Never fails.
  void unregister_all();

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  struct Binding {
    std::uint32_t sym = 0;  // the key symbol; its key codes change with the keyboard mapping
    std::vector<std::uint8_t> keycodes;
    std::uint16_t modifiers = 0;
    std::function<void()> on_press;
    bool held = false;
  };

  // Grabs every key code of the binding on every root; the first X error code, or 0.
  std::uint8_t grab(const Binding& binding);
  void ungrab(const Binding& binding);
  bool is_keyboard_mapping_change(const xcb_generic_event_t& event) const;
  // Moves every grab to the key codes its key symbol has now.
  void follow_keyboard_mapping();
  Binding* find(std::uint8_t keycode, std::uint16_t state);

  xcb_connection_t* m_connection;
  std::vector<std::uint32_t> m_roots;
  xcb_key_symbols_t* m_symbols;
  std::uint8_t m_xkb_first_event;
  std::vector<Binding> m_bindings;
  std::uint32_t m_last_release_time = 0;
  std::uint8_t m_last_release_keycode = 0;
};

}  // namespace vantu::app
