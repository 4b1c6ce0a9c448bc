/*
 * Checks how a held screenshot is served as PNG and turned into a recognised selection, without a
 * window or a display: tests put images straight into a CaptureState, and a FakeRecogniser
 * callback takes the place of text recognition. Images whose colours encode their coordinates let
 * a single pixel prove where a crop began. Tests that cut a selection create an XdgSandbox first,
 * because the crop file goes under its cache directory. Failures are compared by the exact message
 * of the thrown Error.
 */
#include "app/capture/capture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/structure/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "app/capture/png_encode.h"
#include "core/base/errors.h"
#include "tests/support/fake_recogniser.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::app {
namespace {

using vantu::testing::FakeRecogniser;

// A screenshot whose every pixel tells its position: red = x, green = y (both below 256).
QImage position_image(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x, y, 7));
  }
  return image;
}

// Gives an empty string when nothing is thrown, so comparing with a real message also fails if the
// call unexpectedly succeeds. Exceptions that are not an Error pass through and fail the test.
std::string message_of_call(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.message();
  }
  return {};
}

TEST(Capture, OverlayAddressCarriesTheModeAsGiven) {
  EXPECT_EQ(overlay_url("single", Refusal::None), "index.html#/overlay?mode=single");
  EXPECT_EQ(overlay_url("collect", Refusal::Refused), "index.html#/overlay?mode=collect&denied=1");
  EXPECT_EQ(overlay_url("repeat", Refusal::Unavailable),
            "index.html#/overlay?mode=repeat&denied=1&reason=unavailable");
}

TEST(Capture, ScreenshotIsServedAsPngAndStaysHeld) {
  CaptureState state;
  EXPECT_EQ(message_of_call([&] { get_screenshot(state); }), "No screenshot is held");
  const WebResponse none = screenshot_response(state);
  EXPECT_EQ(none.content_type, "text/plain; charset=utf-8");
  EXPECT_EQ(none.body, "No screenshot is held");

  state.replace(Shot{position_image(200, 100)});
  // The second round would get the text answer if serving took the screenshot instead of peeking
  // at it.
  for (int round = 0; round < 2; ++round) {
    const WebResponse response = screenshot_response(state);
    EXPECT_EQ(response.content_type, "image/png");
    ASSERT_TRUE(response.body.startsWith("\x89PNG\r\n\x1a\n"));
    const QImage decoded = QImage::fromData(response.body, "PNG");
    ASSERT_EQ(decoded.size(), QSize(200, 100));
    EXPECT_TRUE(decoded.hasAlphaChannel());
    // The RGB32 source has no alpha channel, but qRgb sets the top byte to 255 and the encoder
    // writes that byte as alpha.
    EXPECT_EQ(decoded.pixel(123, 45), qRgba(123, 45, 7, 255));
  }
}

TEST(Capture, PngEncodingKeepsPixelsOfEveryFormat) {
  // Neither format is RGB32 or ARGB32, so both images take the encoder's conversion to RGBA8888.
  QImage rgba(3, 2, QImage::Format_RGBA8888);
  rgba.fill(QColor(10, 20, 30, 40));
  QImage gray(3, 2, QImage::Format_Grayscale8);
  gray.fill(QColor(90, 90, 90));
  for (const auto& [image, expected] :
       {std::pair{rgba, qRgba(10, 20, 30, 40)}, std::pair{gray, qRgba(90, 90, 90, 255)}}) {
    const QImage decoded = QImage::fromData(encode_png(image), "PNG");
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32).pixel(2, 1), expected);
  }
}

TEST(Capture, SelectionIsCroppedRecognisedAndItsFileRemoved) {
  testing::XdgSandbox sandbox;
  CaptureState state;
  state.replace(Shot{position_image(240, 160)});
  QString seen_path;
  QImage seen;
  struct stat seen_file {};
  // Everything about the file is recorded in here, since it is already deleted when
  // capture_selection returns.
  FakeRecogniser recognise([&](const QString& path) {
    seen_path = path;
    seen = QImage(path);
    ::stat(QFile::encodeName(path).constData(), &seen_file);
    return std::vector<ocr::OcrLineOut>{{"Hello", {0.1, 0.2, 0.3, 0.4}, 0.9}};
  });
  // A page half the screenshot's width: every page unit is two pixels.
  const ocr::SelectionResult result = capture_selection(state, {10, 5, 20, 15, 120}, recognise);
  // The scale is 240 / 120 = 2, so 20 by 15 page units become 40 by 30 pixels starting at (20,
  // 10); the last pixel is then (20 + 39, 10 + 29) = (59, 39).
  EXPECT_EQ(result.width, 40u);
  EXPECT_EQ(result.height, 30u);
  ASSERT_EQ(result.lines.size(), 1u);
  EXPECT_EQ(result.lines[0].text, "Hello");
  ASSERT_EQ(seen.size(), QSize(40, 30));
  EXPECT_EQ(seen.pixel(0, 0), qRgb(20, 10, 7));
  EXPECT_EQ(seen.pixel(39, 29), qRgb(59, 39, 7));
  EXPECT_TRUE(seen_path.startsWith(sandbox.cache_dir() + "/captures/region-"));
  // The crop shows the screen: no other user may read it.
  EXPECT_EQ(seen_file.st_mode & 0777, 0600u);
  EXPECT_FALSE(QFileInfo::exists(seen_path));

  // The screenshot was consumed by the first selection.
  EXPECT_EQ(message_of_call([&] {
              capture_selection(state, {0, 0, 50, 50, 120}, recognise);
            }),
            "No screenshot is held");
}

TEST(Capture, FailedSelectionsConsumeTheScreenshotAndLeaveNoFile) {
  testing::XdgSandbox sandbox;
  FakeRecogniser failing([](const QString& path) -> std::vector<ocr::OcrLineOut> {
    EXPECT_TRUE(QFileInfo::exists(path));
    throw Error("Text recognition failed: cannot read image");
  });
  struct Case {
    SelectionRequest request;
    std::string message;
  };
  // The first two cases fail the size check before a scratch file is made. The third is 2 * 2 = 4
  // pixels wide, just enough to reach the recogniser, so it covers removal of the file when
  // recognition throws.
  const Case cases[] = {
      {{0, 0, 1.5, 50, 120}, "The selection is too small"},   // 3 pixels wide
      {{130, 0, 50, 50, 120}, "The selection is too small"},  // starts past the right edge
      {{0, 0, 2, 50, 120}, "Text recognition failed: cannot read image"},
  };
  for (const Case& c : cases) {
    // Each case needs its own state, because even a failed selection empties it.
    CaptureState state;
    state.replace(Shot{position_image(240, 160)});
    EXPECT_EQ(message_of_call([&] { capture_selection(state, c.request, failing); }), c.message);
    EXPECT_FALSE(state.peek().has_value());
    EXPECT_TRUE(QDir(sandbox.cache_dir() + "/captures").isEmpty(QDir::Files | QDir::Hidden));
  }
}

TEST(Capture, UnwritableCacheIsReportedWithTheSystemText) {
  testing::XdgSandbox sandbox;
  // The cache directory's place is taken by a file, so "captures" cannot be created under it.
  QDir().mkpath(sandbox.root() + "/cache");
  QFile blocker(sandbox.cache_dir());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  CaptureState state;
  // At 40 units for 40 pixels the 20 by 20 selection passes the size check, so the directory error
  // is what surfaces. It carries no "cannot write the capture: " prefix because scratch_dir is
  // called outside the try block that adds it.
  state.replace(Shot{position_image(40, 40)});
  FakeRecogniser nothing;
  EXPECT_EQ(message_of_call([&] {
              capture_selection(state, {0, 0, 20, 20, 40}, nothing);
            }),
            "Not a directory");
}

}  // namespace
}  // namespace vantu::app
