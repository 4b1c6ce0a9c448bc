// Reading a display's pixels for the held screenshot: one interface, a side for each desktop
// system. Under X11 every client may read the screen and the pixels come at once; on Wayland the
// desktop's Screenshot portal answers later, or refuses.
#pragma once

#include <QImage>
#include <functional>
#include <string>

class QScreen;

namespace vantu::app {

// Why the desktop gave no picture although nothing failed: the overlay then shows the card that
// says what to do.
enum class Refusal {
  None,
  // The desktop (or the person, through its dialog) refused this application a screenshot.
  Refused,
  // The desktop offers applications no screenshot service at all.
  Unavailable,
};

// What reading a display gave: its image in device pixels, or a refusal, or a failure.
struct DisplayReading {
  QImage image;
  Refusal refusal = Refusal::None;
  // Why reading failed, for "Screen capture failed: …"; empty unless it failed.
  std::string failure;
};

class DisplayReader {
 public:
  virtual ~DisplayReader() = default;

  // Reads the display. `done` runs once, on the GUI thread: before read returns where the desktop
  // answers at once, later otherwise. An exception thrown by `done` in the first case leaves read
  // to its caller. GUI thread.
  virtual void read(QScreen* screen, std::function<void(DisplayReading)> done) = 0;

  // "granted", "denied" or "not_required", answered afresh. Never fails. GUI thread.
  virtual const char* permission() = 0;
};

}  // namespace vantu::app
