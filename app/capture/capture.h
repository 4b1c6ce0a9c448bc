// A capture from start to selection: the display under the pointer is photographed into the held
// screenshot and covered by the overlay window; the overlay page fetches the screenshot, and the
// selected rectangle is cut out at device-pixel resolution and recognised. Pixels never leave the
// machine and are never stored: the screenshot lives in memory until it is read or dropped, the
// crop in a temporary file only while it is recognised.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/app_state.h"
#include "app/platform/display_chooser.h"
#include "app/platform/display_reader.h"
#include "app/web/web_host.h"
#include "core/ocr/ocr_line.h"
#include "core/ocr/recogniser.h"

namespace vantu::app {

class Windows;

// How long the desktop gets to repaint what a hidden overlay covered before a new screenshot: X
// without a compositor keeps no pixels of covered windows, each client repaints on its exposure.
inline constexpr std::chrono::milliseconds kOverlaySettle{40};

// The overlay's address: "index.html#/overlay?mode=<mode>", the mode as given, then "&denied=1"
// when the desktop refused the screenshot, followed by "&reason=unavailable" when it has no
// screenshot service at all. Pure.
QString overlay_url(const QString& mode, Refusal refusal);

// The held screenshot as PNG bytes, encoded afresh; the screenshot stays held. Throws Error "No
// screenshot is held" or "cannot encode the screenshot: …". Thread-safe.
QByteArray get_screenshot(const CaptureState& state);

// The same as the scheme serves it: image/png, or the message as text. Thread-safe.
WebResponse screenshot_response(const CaptureState& state);

// The rectangle selected in the overlay page, in the page's units, and the page's width.
struct SelectionRequest {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  double view_width = 0;
};

// Takes the held screenshot (it is consumed whatever the outcome), crops the selection out of it,
// writes the crop to a scratch file <cache dir>/captures/region-<pid>-<unique>.png (two selections
// of two screenshots may be recognised at the same time), recognises it and deletes the file
// before returning. The answer holds the lines that go on to structuring (ocr::lines_of_selection):
// no line without text, no row cut by the selection's edge. Throws Error: "No screenshot is held",
// "The selection is too small", the cache directory's error, "cannot write the capture: …", or the
// recogniser's message. Thread-safe; runs as a task.
ocr::SelectionResult capture_selection(CaptureState& state, const SelectionRequest& request,
                                       ocr::Recogniser& recogniser);

// Starting and ending captures on the GUI thread. A start over an open overlay is a small state
// machine rather than a wait: the overlay is hidden, the event loop keeps serving commands and
// presses while the desktop repaints, and the start completes kOverlaySettle later. So is a start
// on a desktop whose screenshot comes later (the Wayland portal).
class Capture {
 public:
  // `reader` reads the display's pixels and `chooser` picks the display (the platform layer).
  Capture(CaptureState& state, Windows& windows, DisplayReader& reader, DisplayChooser& chooser);

  // Photographs the capture's display (the one under the pointer, DisplayChooser) into the held
  // screenshot and covers it with a new overlay in `mode`, replacing an open one. The
  // application's own windows on that display step out of the screenshot and come back when the
  // overlay leaves (Windows::step_out). When nothing of the application showed there and the
  // desktop answers at once, this happens before the call returns and a failure throws Error with
  // the message of the failed step: "No display found", "Screen capture failed: …", "cannot open
  // the capture overlay: …". Otherwise what showed is hidden (an open overlay also closed), the
  // call returns at once, and the start completes after kOverlaySettle and the desktop's answer; a
  // failure then goes to Windows::report_capture_error. A call while a start is settling or
  // waiting replaces that start, as a new press replaces an open overlay: nothing is refused. A
  // desktop that refuses the screenshot leaves the held one as it was and opens the overlay on its
  // refusal card (overlay_url).
  void begin_capture(const QString& mode);

  // Drops the held screenshot and closes the overlay. A start that is settling still completes: it
  // was asked for after the overlay this closes. Never fails.
  void close_overlay();

 private:
  void photograph_and_cover(const QString& mode, QScreen* screen);
  void cover(const QString& mode, QScreen* screen, const DisplayReading& reading);
  void finish_settled_start();

  CaptureState& m_state;
  Windows& m_windows;
  DisplayReader& m_reader;
  DisplayChooser& m_chooser;
  // Counts the starts that asked for a screenshot; an answer for an older one is dropped.
  std::uint64_t m_reads = 0;
  QTimer m_settle;
  QString m_settling_mode;
  QPointer<QScreen> m_settling_screen;
};

}  // namespace vantu::app
