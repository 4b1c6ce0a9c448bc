// Starting captures in the real application on a real X server (tests/e2e/virtual-desktop gives it
// one), with the web engine replaced by app/web/fake_web_module.cpp: a start over an open overlay
// keeps the event loop its own and refuses nothing that comes meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <chrono>

#include "app/application.h"
#include "app/capture/png_encode.h"
#include "app/capture/screen_grab.h"
#include "tests/support/command_call.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::app {
namespace {

// The address the open overlay's page was asked to load, once its page exists; empty otherwise.
QString overlay_address(const Windows& windows) {
  const AppWindow* overlay = windows.window(kOverlayLabel);
  if (!overlay || !overlay->isVisible()) return {};
  for (const QWidget* child : overlay->findChildren<QWidget*>()) {
    if (child->objectName().startsWith("index.html#/overlay")) return child->objectName();
  }
  return {};
}

int visible_overlays() {
  int count = 0;
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowTitle() == "Vantu capture") ++count;
  }
  return count;
}

// The server's own pixels, read in one request, must be what Qt's slower grab reads: same size,
// same colours, and opaque (the server leaves the top byte of each word as it likes).
TEST(CaptureStart, DisplayIsReadAsQtReadsItAndOpaque) {
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.setStyleSheet("background: rgb(200, 30, 90)");
  window.setGeometry(100, 50, 300, 200);
  window.show();
  ASSERT_TRUE(testing::turn_until([&] { return window.isVisible(); }));
  QScreen* screen = QGuiApplication::primaryScreen();
  const auto painted = [&] { return grab_display(screen).pixel(250, 150) == qRgb(200, 30, 90); };
  ASSERT_TRUE(testing::turn_until(painted));

  const QImage fast = grab_display(screen);
  const QImage qt = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(fast.size(), screen->geometry().size());
  EXPECT_EQ(fast.convertToFormat(QImage::Format_RGB32), qt);
  // The screenshot's PNG carries each word's top byte as alpha.
  const QImage decoded = QImage::fromData(encode_png(fast), "PNG");
  EXPECT_EQ(decoded.pixel(250, 150), qRgba(200, 30, 90, 255));
  EXPECT_EQ(qAlpha(decoded.pixel(5, 5)), 255);
  EXPECT_EQ(fast.pixel(10, 10), qt.pixel(10, 10)) << "outside the window: the desktop";
}

TEST(CaptureStart, StartOverAnOpenOverlayLeavesTheEventLoopFreeAndTheLastRequestWins) {
  vantu::testing::XdgSandbox sandbox;
  Application app;
  app.build();

  app.on_shortcut("capture");
  ASSERT_TRUE(testing::turn_until([&] { return !overlay_address(*app.windows).isEmpty(); }));
  EXPECT_EQ(overlay_address(*app.windows), "index.html#/overlay?mode=single");

  // A page's call that arrives while the new start waits for the desktop: it must be served, not
  // refused, and must not run inside the start.
  std::optional<Answer> start_answer;
  bool start_returned = false;
  bool served_inside_start = false;
  QTimer::singleShot(0, [&] {
    served_inside_start = !start_returned;
    start_answer = testing::call(app.commands, "start_capture", R"({"mode":"repeat"})");
  });
  app.on_shortcut("capture");
  start_returned = true;
  EXPECT_EQ(visible_overlays(), 0) << "the old overlay must be off the screen before the shot";

  ASSERT_TRUE(testing::turn_until([&] {
    return start_answer && overlay_address(*app.windows) == "index.html#/overlay?mode=repeat";
  }));
  EXPECT_FALSE(served_inside_start);
  EXPECT_TRUE(start_answer->ok) << start_answer->json;
  EXPECT_EQ(overlay_address(*app.windows), "index.html#/overlay?mode=repeat");
  EXPECT_TRUE(app.capture_state.peek().has_value());
  testing::turn_until([] { return visible_overlays() == 1; });
  EXPECT_EQ(visible_overlays(), 1);

  app.capture->close_overlay();
  EXPECT_FALSE(app.capture_state.peek().has_value());
  ASSERT_TRUE(testing::turn_until([] { return visible_overlays() == 0; }));
}

// A capture after the first takes the overlay made ahead of need, whose page has loaded already.
TEST(CaptureStart, NextOverlayIsTheSpareMadeAheadWithItsRouteGiven) {
  vantu::testing::XdgSandbox sandbox;
  Application app;
  app.build();

  const auto spare_overlay = [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      const QWidget* page = widget->findChild<QWidget*>("index.html#/warm");
      if (!widget->isVisible() && widget->windowTitle() == "Vantu capture" && page) return widget;
    }
    return static_cast<QWidget*>(nullptr);
  };
  app.on_shortcut("capture");
  ASSERT_TRUE(testing::turn_until([&] { return spare_overlay() != nullptr; }));
  QWidget* spare = spare_overlay();
  app.capture->close_overlay();
  ASSERT_TRUE(testing::turn_until([] { return visible_overlays() == 0; }));

  app.on_shortcut("capture");
  EXPECT_EQ(app.windows->window(kOverlayLabel), spare);
  EXPECT_EQ(overlay_address(*app.windows), "index.html#/overlay?mode=single");
  EXPECT_EQ(visible_overlays(), 1);
  app.capture->close_overlay();
}

// Windows made ahead of need for a capture that may come: hidden, on the warm route.
int spare_windows() {
  int count = 0;
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible() && widget->findChild<QWidget*>("index.html#/warm")) ++count;
  }
  return count;
}

// Turns the event loop for this long.
void turn_for(std::chrono::milliseconds time) {
  QDeadlineTimer deadline(time);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The spares go once no overlay, panel or collect window has been open for their lifetime; an
// open one keeps them, and the next overlay after they went is made afresh.
TEST(CaptureStart, SparesGoOnceNoCaptureWindowWasOpenForTheirLifetime) {
  vantu::testing::XdgSandbox sandbox;
  CommandTable commands;
  HandedFiles handed;
  constexpr std::chrono::milliseconds kLifetime{300};
  Windows windows(
      commands, handed,
      WebHostSetup{[] { return WebResponse{}; }, [](const QUrl&) {}, [] { return PageLook{}; }, {}},
      kLifetime);
  QScreen* screen = QGuiApplication::primaryScreen();
  const QString address = "index.html#/overlay?mode=single";

  windows.open_overlay(address, screen, QImage());
  ASSERT_TRUE(testing::turn_until([] { return spare_windows() == 2; }));
  turn_for(kLifetime * 3);
  EXPECT_EQ(spare_windows(), 2) << "an open overlay keeps the spares";

  windows.open_collect();
  windows.close_window(kOverlayLabel);
  turn_for(kLifetime * 3);
  EXPECT_EQ(spare_windows(), 2) << "a collect session keeps the spares";

  windows.close_window(kCollectLabel);
  ASSERT_TRUE(testing::turn_until([] { return spare_windows() == 0; }));
  ASSERT_TRUE(testing::turn_until([] { return visible_overlays() == 0; }));

  windows.open_overlay(address, screen, QImage());
  EXPECT_EQ(spare_windows(), 0);
  EXPECT_TRUE(testing::turn_until([&] { return overlay_address(windows) == address; }));
  windows.close_window(kOverlayLabel);
  ASSERT_TRUE(testing::turn_until([] { return visible_overlays() == 0; }));
}

}  // namespace
}  // namespace vantu::app
