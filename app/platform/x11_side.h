// The X11 side of the platform layer: every client may read the X server's screen, so a display is
// read at once and no permission is asked; the pointer's position is known everywhere, so a capture
// covers the display under it.
#pragma once

#include "app/platform/display_chooser.h"
#include "app/platform/display_reader.h"

namespace vantu::app {

class X11DisplayReader : public DisplayReader {
 public:
  // The display's pixels straight from the server (grab_display), answered before read returns.
  void read(QScreen* screen, std::function<void(DisplayReading)> done) override;
  // "not_required".
  const char* permission() override;
};

class X11DisplayChooser : public DisplayChooser {
 public:
  // The display under the pointer (choose_display), the first one when none holds it.
  QScreen* capture_display() override;
};

}  // namespace vantu::app
