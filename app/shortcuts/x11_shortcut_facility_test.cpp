// Runs against a real X server (tests/e2e/virtual-desktop gives it one): grabs, presses sent
// through xdotool, a combination another client holds, and the lock keys.
#include "app/shortcuts/x11_shortcut_facility.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <QWindow>
#include <optional>

#include "core/base/errors.h"

namespace vantu::app {
namespace {

xcb_connection_t* qt_connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

void xdotool(const QStringList& args) {
  ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
}

// Lets the application read X events for a while.
void pump(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

std::string registration_error(X11ShortcutFacility& facility, const QString& accelerator) {
  try {
    facility.register_shortcut(accelerator, [] {});
  } catch (const Error& e) {
    return e.message();
  }
  return {};
}

TEST(X11ShortcutFacility, PressesActOnceWhateverTheLocksAndNotAfterUnregistering) {
  X11ShortcutFacility facility(qt_connection());
  int captures = 0;
  int collects = 0;
  facility.register_shortcut("Control+Shift+G", [&] { ++captures; });
  facility.register_shortcut("Control+Shift+Alt+G", [&] { ++collects; });

  xdotool({"key", "ctrl+shift+g"});
  pump(300);
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(collects, 0);

  // Held down past the repeat delay: the repeats start nothing, nor does the release.
  xdotool({"keydown", "ctrl+shift+alt+g"});
  pump(1500);
  xdotool({"keyup", "ctrl+shift+alt+g"});
  pump(300);
  EXPECT_EQ(collects, 1);

  xdotool({"key", "Num_Lock", "Caps_Lock"});
  xdotool({"key", "ctrl+shift+g"});
  pump(300);
  xdotool({"key", "Num_Lock", "Caps_Lock"});
  EXPECT_EQ(captures, 2);

  facility.unregister_all();
  xdotool({"key", "ctrl+shift+g"});
  pump(300);
  EXPECT_EQ(captures, 2);
}

TEST(X11ShortcutFacility, RefusesCombinationsHeldElsewhereOrUnreadable) {
  // Another client holds Control+Alt+K.
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(other));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
  xcb_keycode_t* k = xcb_key_symbols_get_keycode(symbols, 'k');
  ASSERT_NE(k, nullptr);
  xcb_generic_error_t* grab_error = xcb_request_check(
      other, xcb_grab_key_checked(other, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, k[0],
                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  ASSERT_EQ(grab_error, nullptr);
  std::free(k);
  xcb_key_symbols_free(symbols);

  X11ShortcutFacility facility(qt_connection());
  EXPECT_EQ(registration_error(facility, "Control+Alt+K"), kTakenReason);
  EXPECT_EQ(registration_error(facility, "Hyper+K"), "\"Hyper\" is not a modifier key");
  EXPECT_EQ(registration_error(facility, "Control+Shift+G"), "");
  EXPECT_EQ(registration_error(facility, "ctrl+shift+g"),
            "the key combination is already registered by Vantu");
  facility.unregister_all();
  // What a refused registration grabbed is let go: the combination can be registered once free.
  xcb_disconnect(other);
  pump(100);
  EXPECT_EQ(registration_error(facility, "Control+Alt+K"), "");
}

// Moves a key symbol to a free key code for the life of the object.
class MovedKey {
 public:
  MovedKey(xcb_connection_t* connection, xcb_keysym_t sym, const char* name) : m_name(name) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, sym);
    if (codes) m_old = codes[0];
    std::free(codes);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (int code = setup->max_keycode; code >= setup->min_keycode && !m_new; --code) {
      if (xcb_key_symbols_get_keysym(symbols, static_cast<xcb_keycode_t>(code), 0) == 0) {
        m_new = static_cast<std::uint8_t>(code);
      }
    }
    xcb_key_symbols_free(symbols);
    map(m_old, "NoSymbol");
    map(m_new, m_name + " " + m_name.toUpper());
  }
  ~MovedKey() {
    map(m_new, "NoSymbol");
    map(m_old, m_name + " " + m_name.toUpper());
  }
  bool moved() const { return m_old && m_new; }

 private:
  static void map(std::uint8_t code, const QString& symbols) {
    if (code)
      QProcess::execute("xmodmap", {"-e", QString("keycode %1 = %2").arg(code).arg(symbols)});
  }
  QString m_name;
  std::uint8_t m_old = 0;
  std::uint8_t m_new = 0;
};

void press_and_pump(const char* keys) {
  pump(300);
  xdotool({"key", keys});
  pump(300);
}

// The grabs move with their keys: after xmodmap gives a key symbol another key code (a core
// mapping change), and after setxkbmap loads another layout (which the server reports to Qt's
// connection only through the keyboard extension).
TEST(X11ShortcutFacility, GrabsFollowTheirKeysWhenTheKeyboardMappingChanges) {
  X11ShortcutFacility facility(qt_connection());
  int j_presses = 0;
  int q_presses = 0;
  facility.register_shortcut("Control+Shift+J", [&] { ++j_presses; });
  facility.register_shortcut("Control+Shift+Q", [&] { ++q_presses; });
  {
    MovedKey moved(qt_connection(), 'j', "j");
    ASSERT_TRUE(moved.moved());
    press_and_pump("ctrl+shift+j");
    EXPECT_EQ(j_presses, 1);
  }
  press_and_pump("ctrl+shift+j");
  EXPECT_EQ(j_presses, 2);

  // The French layout puts Q where the US one has A.
  ASSERT_EQ(QProcess::execute("setxkbmap", {"fr"}), 0);
  press_and_pump("ctrl+shift+q");
  ASSERT_EQ(QProcess::execute("setxkbmap", {"us"}), 0);
  EXPECT_EQ(q_presses, 1);
  press_and_pump("ctrl+shift+q");
  EXPECT_EQ(q_presses, 2);
  facility.unregister_all();
}

// Records the time of the last key press on a root window, ahead of the facility.
class PressTime : public QAbstractNativeEventFilter {
 public:
  PressTime() { QCoreApplication::instance()->installNativeEventFilter(this); }
  ~PressTime() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
      time = reinterpret_cast<xcb_key_press_event_t*>(event)->time;
    }
    return false;
  }
  std::optional<std::uint32_t> time;
};

std::optional<std::uint32_t> user_time(xcb_connection_t* connection, xcb_window_t window) {
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, 17, "_NET_WM_USER_TIME"), nullptr);
  if (!atom) return std::nullopt;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1),
      nullptr);
  std::free(atom);
  std::optional<std::uint32_t> time;
  if (reply && xcb_get_property_value_length(reply) == 4) {
    time = *static_cast<std::uint32_t*>(xcb_get_property_value(reply));
  }
  std::free(reply);
  return time;
}

// A window manager that prevents focus stealing gives the focus to a new window only when its
// user time is no older than the user's last input elsewhere: here the shortcut's press (or its
// release, which Qt has seen too by the time the action runs).
TEST(X11ShortcutFacility, AWindowOpenedByAPressCarriesThePressAsItsUserTime) {
  X11ShortcutFacility facility(qt_connection());
  PressTime press;
  std::optional<std::uint32_t> opened;
  QWindow window;
  facility.register_shortcut("Control+Shift+U", [&] {
    window.show();
    opened = user_time(qt_connection(), static_cast<xcb_window_t>(window.winId()));
  });
  pump(200);
  xdotool({"key", "ctrl+shift+u"});
  pump(500);
  ASSERT_TRUE(press.time.has_value());
  ASSERT_TRUE(opened.has_value());
  EXPECT_GE(*opened, *press.time);
  facility.unregister_all();
}

}  // namespace
}  // namespace vantu::app

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
