#include "app/shortcuts/x11_shortcut_facility.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>

#include "app/shortcuts/accelerator.h"
#include "core/base/errors.h"

namespace vantu::app {
namespace {

constexpr std::uint16_t kModifierMask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The grab is repeated with Num Lock (Mod2) and Caps Lock on, so the shortcut works in every state
// of the two locks.
constexpr std::uint16_t kLockVariants[] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                           XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};

constexpr std::uint8_t kBadAccess = 10;

std::uint16_t x_modifiers(Qt::KeyboardModifiers modifiers) {
  std::uint16_t mask = 0;
  if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & Qt::AltModifier) mask |= XCB_MOD_MASK_1;
  if (modifiers & Qt::MetaModifier) mask |= XCB_MOD_MASK_4;
  return mask;
}

xcb_keysym_t keysym(Qt::Key key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return XK_a + (key - Qt::Key_A);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return XK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
      return XK_Return;
    case Qt::Key_Tab:
      return XK_Tab;
    case Qt::Key_Backspace:
      return XK_BackSpace;
    case Qt::Key_Delete:
      return XK_Delete;
    case Qt::Key_Up:
      return XK_Up;
    case Qt::Key_Down:
      return XK_Down;
    case Qt::Key_Left:
      return XK_Left;
    case Qt::Key_Right:
      return XK_Right;
    case Qt::Key_Home:
      return XK_Home;
    case Qt::Key_End:
      return XK_End;
    case Qt::Key_PageUp:
      return XK_Prior;
    case Qt::Key_PageDown:
      return XK_Next;
    default:
      // Digits, space and the punctuation keys share their Latin-1 codes with their key symbols.
      return static_cast<xcb_keysym_t>(key);
  }
}

std::vector<std::uint8_t> keycodes_of(xcb_key_symbols_t* symbols, xcb_keysym_t sym) {
  std::vector<std::uint8_t> out;
  std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
      xcb_key_symbols_get_keycode(symbols, sym), &std::free);
  for (const xcb_keycode_t* code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code) {
    if (std::find(out.begin(), out.end(), *code) == out.end()) out.push_back(*code);
  }
  return out;
}

// The keyboard extension's event kinds that replace the keyboard mapping (XKB protocol); they sit
// in the second byte of its events.
constexpr std::uint8_t kXkbNewKeyboardNotify = 0;
constexpr std::uint8_t kXkbMapNotify = 1;

// The event code of the keyboard extension's events on this connection; 0 without the extension.
std::uint8_t xkb_first_event(xcb_connection_t* connection) {
  constexpr char kName[] = "XKEYBOARD";
  std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
      xcb_query_extension_reply(connection,
                                xcb_query_extension(connection, sizeof kName - 1, kName), nullptr),
      &std::free);
  return reply && reply->present ? reply->first_event : 0;
}

std::vector<std::uint32_t> roots_of(xcb_connection_t* connection) {
  std::vector<std::uint32_t> roots;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
       xcb_screen_next(&it)) {
    roots.push_back(it.data->root);
  }
  return roots;
}

}  // namespace

X11ShortcutFacility::X11ShortcutFacility(xcb_connection_t* connection)
    : m_connection(connection),
      m_roots(roots_of(connection)),
      m_symbols(xcb_key_symbols_alloc(connection)),
      m_xkb_first_event(xkb_first_event(connection)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

X11ShortcutFacility::~X11ShortcutFacility() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
  unregister_all();
  xcb_key_symbols_free(m_symbols);
}

void X11ShortcutFacility::bind(std::vector<ShortcutRequest> requests,
                               std::function<void(ShortcutRefusals)> done) {
  unregister_all();
  ShortcutRefusals refusals;
  for (ShortcutRequest& request : requests) {
    try {
      register_shortcut(request.accelerator, std::move(request.on_press));
    } catch (...) {
      refusals[request.action] = QString::fromStdString(message_of(std::current_exception()));
    }
  }
  done(std::move(refusals));
}

void X11ShortcutFacility::register_shortcut(const QString& accelerator,
                                            std::function<void()> on_press) {
  const Accelerator parsed = parse_accelerator(accelerator);
  Binding binding;
  binding.modifiers = x_modifiers(parsed.modifiers);
  binding.sym = keysym(parsed.key);
  binding.keycodes = keycodes_of(m_symbols, binding.sym);
  binding.on_press = std::move(on_press);
  if (binding.keycodes.empty()) {
    throw Error("the key of \"" + accelerator.toStdString() + "\" is not on this keyboard");
  }
  for (const std::uint8_t code : binding.keycodes) {
    if (find(code, binding.modifiers)) {
      throw Error("the key combination is already registered by Vantu");
    }
  }
  if (const std::uint8_t error_code = grab(binding)) {
    ungrab(binding);
    if (error_code == kBadAccess) throw Error(kTakenReason);
    throw Error("the X server refused the key combination (error " + std::to_string(error_code) +
                ")");
  }
  m_bindings.push_back(std::move(binding));
}

std::uint8_t X11ShortcutFacility::grab(const Binding& binding) {
  std::vector<xcb_void_cookie_t> cookies;
  for (const std::uint32_t root : m_roots) {
    for (const std::uint8_t code : binding.keycodes) {
      for (const std::uint16_t locks : kLockVariants) {
        // owner_events off: the press reaches the filter as an event on the root window even when
        // one of Vantu's own windows has the keyboard.
        cookies.push_back(xcb_grab_key_checked(m_connection, 0, root, binding.modifiers | locks,
                                               code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
      }
    }
  }
  std::uint8_t error_code = 0;
  for (const xcb_void_cookie_t cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
      if (!error_code) error_code = error->error_code;
      std::free(error);
    }
  }
  return error_code;
}

bool X11ShortcutFacility::is_keyboard_mapping_change(const xcb_generic_event_t& event) const {
  const std::uint8_t kind = event.response_type & 0x7f;
  if (kind == XCB_MAPPING_NOTIFY) {
    return reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request ==
           XCB_MAPPING_KEYBOARD;
  }
  // Qt's connection uses the keyboard extension, and the server then reports a new keyboard
  // layout (setxkbmap, a layout switch in the session) only as the extension's events.
  if (!m_xkb_first_event || kind != m_xkb_first_event) return false;
  const std::uint8_t xkb_type = event.pad0;
  return xkb_type == kXkbNewKeyboardNotify || xkb_type == kXkbMapNotify;
}

void X11ShortcutFacility::follow_keyboard_mapping() {
  // The symbol table caches the mapping it read first; a fresh one reads the new mapping.
  xcb_key_symbols_free(m_symbols);
  m_symbols = xcb_key_symbols_alloc(m_connection);
  for (Binding& binding : m_bindings) {
    ungrab(binding);
    binding.keycodes = keycodes_of(m_symbols, binding.sym);
    binding.held = false;
    // A key that left the keyboard, or a combination another client took meanwhile, stays
    // without its grab until the shortcuts are set again; nothing is reported here.
    grab(binding);
  }
}

void X11ShortcutFacility::ungrab(const Binding& binding) {
  for (const std::uint32_t root : m_roots) {
    for (const std::uint8_t code : binding.keycodes) {
      for (const std::uint16_t locks : kLockVariants) {
        xcb_ungrab_key(m_connection, code, root, binding.modifiers | locks);
      }
    }
  }
  xcb_flush(m_connection);
}

void X11ShortcutFacility::unregister_all() {
  for (const Binding& binding : m_bindings) ungrab(binding);
  m_bindings.clear();
}

X11ShortcutFacility::Binding* X11ShortcutFacility::find(std::uint8_t keycode, std::uint16_t state) {
  const std::uint16_t modifiers = state & kModifierMask;
  for (Binding& binding : m_bindings) {
    if (binding.modifiers == modifiers &&
        std::find(binding.keycodes.begin(), binding.keycodes.end(), keycode) !=
            binding.keycodes.end()) {
      return &binding;
    }
  }
  return nullptr;
}

bool X11ShortcutFacility::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  const std::uint8_t kind = event->response_type & 0x7f;
  if (is_keyboard_mapping_change(*event)) {
    follow_keyboard_mapping();
    return false;
  }
  if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
  auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
  if (std::find(m_roots.begin(), m_roots.end(), key->event) == m_roots.end()) return false;

  if (kind == XCB_KEY_RELEASE) {
    m_last_release_time = key->time;
    m_last_release_keycode = key->detail;
    for (Binding& binding : m_bindings) {
      if (std::find(binding.keycodes.begin(), binding.keycodes.end(), key->detail) !=
          binding.keycodes.end()) {
        binding.held = false;
      }
    }
    return false;
  }

  Binding* binding = find(key->detail, key->state);
  if (!binding) return false;
  // A held key repeats: as further presses, or as release and press pairs stamped with the same
  // time. Only the first press acts.
  const bool repeat =
      binding->held || (key->time == m_last_release_time && key->detail == m_last_release_keycode);
  binding->held = true;
  if (!repeat) {
    // The action opens windows; it runs after the X event has been handled.
    QMetaObject::invokeMethod(QCoreApplication::instance(), binding->on_press,
                              Qt::QueuedConnection);
  }
  // Qt still handles the press (it goes to no window of ours): its time becomes the user time of
  // the windows the action opens, which is how the window manager tells a window the user asked
  // for from one that steals the focus.
  return false;
}

}  // namespace vantu::app
