// Which display a capture covers: the one under the pointer where the desktop says where the
// pointer is. One interface, a side for each desktop system.
#pragma once

class QScreen;

namespace vantu::app {

class DisplayChooser {
 public:
  virtual ~DisplayChooser() = default;

  // The display the next overlay covers. Throws Error "No display found" when there is none. GUI
  // thread.
  virtual QScreen* capture_display() = 0;
};

}  // namespace vantu::app
