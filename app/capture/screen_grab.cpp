// The one place that chooses how a display is read.
#include "app/capture/screen_grab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "app/capture/x11_screen_grab.h"

namespace vantu::app {

QImage grab_display(QScreen* screen) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // Qt scales screen geometry by its own factor; only unscaled screens map one to one onto the
  // root window's pixels.
  if (x11 && x11->connection() && screen->devicePixelRatio() == 1.0) {
    if (std::optional<QImage> image = x11_grab(x11->connection(), screen->geometry())) {
      return *image;
    }
  }
  return screen->grabWindow(0).toImage();
}

}  // namespace vantu::app
