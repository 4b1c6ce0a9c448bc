#include "app/application.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/command_call.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::app {
namespace {

// The commands hold references into the application object; they are called long after build()
// has returned, so everything they reach must live in the object, not in build()'s frame. Under
// the sanitizers a reference into a dead frame is reported here.
TEST(Application, CommandsActOnTheApplicationsOwnStateAfterBuild) {
  vantu::testing::XdgSandbox sandbox;
  Application app;
  app.build();

  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  app.capture_state.replace(Shot{image});
  const Answer shot = testing::call(app.commands, "get_screenshot", "{}");
  ASSERT_TRUE(shot.ok) << shot.json;
  const QByteArray png = QByteArray::fromBase64(QByteArray::fromStdString(json::parse(shot.json)));
  EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(40, 30));

  EXPECT_EQ(testing::result(app.commands, "close_overlay", json::Json::object()), nullptr);
  EXPECT_FALSE(app.capture_state.peek().has_value());

  for (const char* command : {"get_screenshot", "capture_selection"}) {
    const Answer refused =
        testing::call(app.commands, command, R"({"x":0,"y":0,"w":10,"h":10,"viewWidth":40})");
    EXPECT_FALSE(refused.ok) << command;
    EXPECT_EQ(refused.json, R"("No screenshot is held")") << command;
  }

  // The overlay's one call remembers the region first, so "repeat" finds it even when the rest
  // fails.
  const Answer read = testing::call(
      app.commands, "read_selection",
      R"({"x":5,"y":6,"w":70,"h":80,"viewWidth":400,"viewHeight":300,"mode":"single"})");
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.json, R"("No screenshot is held")");
  const json::Json repeat =
      testing::result(app.commands, "read_repeat_region", {{"width", 400}, {"height", 300}});
  EXPECT_EQ(repeat["fits"], true);
  EXPECT_EQ(repeat["region"],
            (json::Json{{"x", 5}, {"y", 6}, {"w", 70}, {"h", 80}, {"viewW", 400}, {"viewH", 300}}));
}

}  // namespace
}  // namespace vantu::app
