// Runs against a real X server (tests/e2e/virtual-desktop gives it one): grabs, presses sent
// through xdotool, a combination another client holds, and the lock keys.
#include "app/shortcuts/x11_shortcut_facility.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>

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

std::string registration_error(ShortcutFacility& facility, const QString& accelerator) {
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

}  // namespace
}  // namespace vantu::app

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
