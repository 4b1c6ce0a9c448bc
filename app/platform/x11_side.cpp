/*
 * Reads a display directly on X11 and picks the one to capture by pointer position. Unlike a
 * portal request, read() grabs the picture and calls back before it returns.
 */
#include "app/platform/x11_side.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <vector>

#include "app/capture/display_rule.h"
#include "app/capture/screen_grab.h"
#include "core/base/errors.h"

namespace vantu::app {

void X11DisplayReader::read(QScreen* screen, std::function<void(DisplayReading)> done) {
  DisplayReading reading;
  reading.image = grab_display(screen);
  // A null image is how a failed grab shows; the callback runs either way.
  if (reading.image.isNull()) reading.failure = "the display could not be read";
  done(std::move(reading));
}

const char* X11DisplayReader::permission() { return "not_required"; }

QScreen* X11DisplayChooser::capture_display() {
  const QPoint pointer = QCursor::pos();
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) throw Error("No display found");
  std::vector<DisplayBounds> bounds;
  for (const QScreen* screen : screens) {
    const QRect g = screen->geometry();
    // Bounds are added in screen order, so the chosen index also selects the screen.
    bounds.push_back({static_cast<double>(g.x()), static_cast<double>(g.y()),
                      static_cast<double>(g.width()), static_cast<double>(g.height()),
                      screen->devicePixelRatio()});
  }
  return screens[static_cast<qsizetype>(choose_display(bounds, pointer.x(), pointer.y()))];
}

}  // namespace vantu::app
