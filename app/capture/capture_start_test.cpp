// Starting captures in the real application on a real X server (tests/e2e/virtual-desktop gives it
// one), with the web engine replaced by app/web/fake_web_module.cpp: a start over an open overlay
// keeps the event loop its own and refuses nothing that comes meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/application.h"
#include "app/bridge/test_call.h"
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

}  // namespace
}  // namespace vantu::app
