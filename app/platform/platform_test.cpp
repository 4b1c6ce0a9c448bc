// The platform layer's own arithmetic and readings, without a desktop: how a picture of the whole
// desktop is cut into one output, what the portals' answers mean, and how a session picks its side.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "app/launch_options.h"
#include "app/platform/desktop_picture.h"
#include "app/platform/platform.h"
#include "app/platform/screenshot_portal.h"
#include "app/platform/shortcuts_portal.h"
#include "app/platform/wayland_display.h"
#include "core/base/errors.h"
#include "core/structure/qstring_printer.h"

namespace vantu::app {
namespace {

// A desktop picture whose every pixel tells where it is: red the column, green the row.
QImage ramp(int width, int height) {
  // Both channels wrap at 256: column 400 has red 144, so a colour gives the position only modulo
  // 256.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 0));
  }
  return image;
}

TEST(DesktopPicture, CutsEachOutputAtItsOwnDevicePixels) {
  // Two outputs side by side, 200 x 100 and 100 x 50 logical units below its right half: a
  // picture at density 1, and the same desktop drawn at density 2 (the picture of a desktop with
  // a scale-2 output).
  const QRect bounds(0, 0, 300, 100);
  const QRect left(0, 0, 200, 100);
  const QRect right(200, 50, 100, 50);
  const QImage once = ramp(300, 100);
  const QImage twice = ramp(600, 200);

  // At density 1 the cut begins at column 200, row 50 and ends at column 299, row 99. Red 299
  // wraps to 43.
  const QImage a = cut_output(once, bounds, right, 1.0);
  ASSERT_EQ(a.size(), QSize(100, 50));
  EXPECT_EQ(a.pixel(0, 0), qRgb(200, 50, 0));
  EXPECT_EQ(a.pixel(99, 49), qRgb(299 % 256, 99, 0));

  // The factor is 2 on both axes, so x 200, y 50 becomes pixel 400, 100. The part is 200 x 100,
  // which is already the device size, so the pixels must come through unchanged.
  const QImage b = cut_output(twice, bounds, right, 2.0);
  ASSERT_EQ(b.size(), QSize(200, 100)) << "at the picture's density, not resampled";
  EXPECT_EQ(b.pixel(0, 0), qRgb(400 % 256, 100, 0));
  EXPECT_EQ(b, twice.copy(400, 100, 200, 100));

  // The left output covers 400 x 200 pixels of the dense picture and is scaled down to 200 x 100;
  // the check after it scales 200 x 100 pixels up to 400 x 200. Only sizes are compared, since
  // smooth scaling blends pixel values.
  EXPECT_EQ(cut_output(twice, bounds, left, 1.0).size(), QSize(200, 100))
      << "a scale-1 output gets its own device pixels from a denser picture";
  EXPECT_EQ(cut_output(once, bounds, left, 2.0).size(), QSize(400, 200));

  // Outputs left of or above the origin.
  const QImage shifted = cut_output(once, QRect(-100, 0, 300, 100), QRect(-100, 0, 100, 100), 1.0);
  // Subtracting the bounds' x of -100 puts the output's left edge at picture column 0.
  EXPECT_EQ(shifted, once.copy(0, 0, 100, 100));
  // The output starts at x 400, past the picture's right edge at 300, so nothing is left after
  // clipping.
  EXPECT_TRUE(cut_output(once, bounds, QRect(400, 0, 50, 50), 1.0).isNull());
  EXPECT_TRUE(cut_output(QImage(), bounds, left, 1.0).isNull());
}

TEST(DesktopPicture, ThePortalsFileIsReadOnceAndDeletedWhateverItHolds) {
  QTemporaryDir dir;
  const QString png = dir.filePath("Screenshot_1.png");
  ASSERT_TRUE(ramp(30, 20).save(png));
  // The path goes in as a file: URL, because take_picture_file refuses a bare path as not local.
  const QImage read = take_picture_file(QUrl::fromLocalFile(png).toString());
  EXPECT_EQ(read.size(), QSize(30, 20));
  EXPECT_FALSE(QFile::exists(png));

  const QString junk = dir.filePath("Screenshot_2.png");
  QFile file(junk);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  // Closing flushes the buffered bytes, so the reader finds the junk content and not an empty
  // file.
  file.close();
  // The removal comes before the null check, so the file is gone even though the call throws.
  EXPECT_THROW(take_picture_file(QUrl::fromLocalFile(junk).toString()), Error);
  EXPECT_FALSE(QFile::exists(junk)) << "an unreadable picture goes too";
  // A web address is refused before a path is formed, so no file is touched.
  EXPECT_THROW(take_picture_file("https://example.org/shot.png"), Error);
}

TEST(ScreenshotPortal, AnswersMeanAPictureARefusalOrAFailure) {
  // An unknown service and an unknown method both mean there is no screenshot service, while
  // NotAllowed means that one exists and said no. The two lead to different refusals.
  PortalAnswer missing;
  missing.error_name = "org.freedesktop.DBus.Error.ServiceUnknown";
  EXPECT_EQ(reading_of(missing, nullptr).refusal, Refusal::Unavailable);
  PortalAnswer no_method;
  no_method.error_name = "org.freedesktop.DBus.Error.UnknownMethod";
  EXPECT_EQ(reading_of(no_method, nullptr).refusal, Refusal::Unavailable);
  PortalAnswer not_allowed;
  not_allowed.error_name = "org.freedesktop.portal.Error.NotAllowed";
  EXPECT_EQ(reading_of(not_allowed, nullptr).refusal, Refusal::Refused);
  // Response codes 1 and 2 are treated alike. The failure text has to stay empty, because a
  // refusal is not reported as a failed capture.
  for (uint code : {1u, 2u}) {
    PortalAnswer refused;
    refused.code = code;
    const DisplayReading reading = reading_of(refused, nullptr);
    EXPECT_EQ(reading.refusal, Refusal::Refused) << code;
    EXPECT_TRUE(reading.failure.empty());
  }
  PortalAnswer late;
  // Silence is neither kind of refusal: it is reported through the failure text.
  late.timed_out = true;
  EXPECT_EQ(reading_of(late, nullptr).failure, "the desktop's screenshot service did not answer");

  // A picture for a display that went away is a failure, and its file is gone all the same.
  QTemporaryDir dir;
  const QString png = dir.filePath("Screenshot_3.png");
  ASSERT_TRUE(ramp(10, 10).save(png));
  PortalAnswer taken;
  // Code 0 with a uri is a successful answer, so the null screen passed below is the only reason
  // for the failure.
  taken.code = 0;
  taken.results = {{"uri", QUrl::fromLocalFile(png).toString()}};
  const DisplayReading reading = reading_of(taken, nullptr);
  EXPECT_EQ(reading.failure, "the display went away");
  EXPECT_TRUE(reading.image.isNull());
  EXPECT_FALSE(QFile::exists(png));
}

TEST(ShortcutsPortal, TriggersAreWrittenAsTheShortcutsSpecificationWantsThem) {
  // Modifiers are written in a fixed order, so Control+Shift+Alt becomes CTRL+ALT+SHIFT, and Super
  // becomes LOGO. Letters turn lower case, and named keys take their keysym names, such as
  // Page_Down and bracketleft.
  const std::pair<const char*, const char*> cases[] = {
      {"Control+Shift+G", "CTRL+SHIFT+g"}, {"Control+Shift+Alt+G", "CTRL+ALT+SHIFT+g"},
      {"Super+F12", "LOGO+F12"},           {"Ctrl+PageDown", "CTRL+Page_Down"},
      {"Alt+[", "ALT+bracketleft"},        {"Control+7", "CTRL+7"},
      {"Control+Space", "CTRL+space"},
  };
  for (const auto& [accelerator, trigger] : cases) {
    EXPECT_EQ(xdg_trigger(parse_accelerator(accelerator)), trigger) << accelerator;
  }
}

TEST(ShortcutsPortal, TheDesktopsAnswerNamesTheShortcutsItDidNotBindAsAsked) {
  const std::vector<ShortcutRequest> asked = {
      {"capture", "Capture Text", "Control+Shift+G", {}},
      {"collect", "Start Collect Session", "Control+Shift+Alt+G", {}},
  };
  // Lists collect before capture, the reverse of the request, so the answer has to be matched by
  // id and not by position.
  const auto answer = [](const QString& capture, const QString& collect) {
    return PortalShortcuts{{"collect", {{"trigger_description", collect}}},
                           {"capture", {{"trigger_description", capture}}}};
  };
  EXPECT_EQ(refusals_of(asked, answer("Ctrl+Shift+G", "Ctrl+Alt+Shift+G")), ShortcutRefusals{})
      << "the desktop's own order of modifiers is the same shortcut";
  // An empty description means that no key was given. Only capture is refused; collect keeps its
  // binding.
  EXPECT_EQ(refusals_of(asked, answer("", "Ctrl+Alt+Shift+G")),
            (ShortcutRefusals{{"capture",
                               "the desktop gave it no key, most likely because another "
                               "application holds this combination"}}));
  // This description reads as keys, but as other keys than those asked for, so the refusal names
  // the combination the desktop kept.
  EXPECT_EQ(refusals_of(asked, answer("Ctrl+Alt+T", "Ctrl+Alt+Shift+G")),
            (ShortcutRefusals{{"capture",
                               "the desktop keeps Ctrl+Alt+T for it; change that in the "
                               "desktop's shortcut settings"}}));
  // Here capture has no description at all, unlike the empty one above, and counts as bound. It is
  // collect, absent from the list, that is refused.
  EXPECT_EQ(refusals_of(asked, PortalShortcuts{{"capture", {}}}),
            (ShortcutRefusals{{"collect", "the desktop did not bind it"}}))
      << "a desktop that names no trigger bound what it lists";
  EXPECT_EQ(refusals_of(asked, answer("Press <Ctrl><Shift>g", "Ctrl+Alt+Shift+G")),
            ShortcutRefusals{})
      << "a description that does not read as keys is taken as the trigger asked for";
}

TEST(WaylandDisplay, TheCompositorsActiveOutputElseTheFocusedElseTheFirst) {
  const std::vector<QString> names = {"DP-1", "HDMI-A-1", "eDP-1"};
  // A known active name wins over the focused index: eDP-1 is at 2 although 1 is focused.
  EXPECT_EQ(choose_wayland_display(names, QString("eDP-1"), 1), 2u);
  // A name that is not in the list is passed over in favour of the focused index.
  EXPECT_EQ(choose_wayland_display(names, QString("gone"), 1), 1u);
  EXPECT_EQ(choose_wayland_display(names, std::nullopt, std::nullopt), 0u);
  // Index 7 is out of range for three names, so it is ignored and the first display is taken.
  EXPECT_EQ(choose_wayland_display(names, std::nullopt, 7), 0u);
}

TEST(Session, AWaylandSessionAsksQtForWaylandUnlessAPlatformIsNamed) {
  // Either sign of a Wayland session is enough by itself: the display name here, the session type
  // in the next check.
  EXPECT_EQ(preferred_qt_platform("", "wayland-0", ""), QByteArray("wayland;xcb"));
  EXPECT_EQ(preferred_qt_platform("", "", "wayland"), QByteArray("wayland;xcb"));
  // A platform named in the environment is kept even when both signs point to Wayland.
  EXPECT_EQ(preferred_qt_platform("xcb", "wayland-0", "wayland"), std::nullopt);
  EXPECT_EQ(preferred_qt_platform("", "", "x11"), std::nullopt);
}

TEST(LaunchOptions, CaptureCollectHelpAndVersionAreVantusOwnTheRestIsQts) {
  EXPECT_EQ(read_launch_options({}).action, LaunchAction::Open);
  EXPECT_EQ(read_launch_options({"--capture"}).action, LaunchAction::Capture);
  // The two Qt arguments are skipped wherever they stand, and the value "xcb" is passed over like
  // any unknown word.
  EXPECT_EQ(read_launch_options({"-platform", "xcb", "--collect"}).action, LaunchAction::Collect);
  // Help ends the reading at once and replaces the capture found before it.
  EXPECT_EQ(read_launch_options({"--capture", "-h"}).action, LaunchAction::Help);
  EXPECT_EQ(read_launch_options({"--version"}).action, LaunchAction::Version);
  // Asking twice for the same session is accepted; only two different actions make a problem.
  EXPECT_EQ(read_launch_options({"--collect", "--collect"}).problem, "");
  EXPECT_EQ(read_launch_options({"--capture", "--collect"}).problem,
            "vantu: --capture and --collect cannot be asked for at once");
  EXPECT_STREQ(request_word(LaunchAction::Capture), "capture");
  EXPECT_STREQ(request_word(LaunchAction::Open), "open");
}

}  // namespace
}  // namespace vantu::app
