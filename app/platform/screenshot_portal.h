// The Wayland side of reading a display: the freedesktop Screenshot portal, asked without a dialog
// (interactive false). It answers with a file holding a picture of the whole desktop, which is read
// and deleted at once and cut into the part that shows the display asked for.
#pragma once

#include <QDBusConnection>
#include <chrono>

#include "app/platform/desktop_picture.h"
#include "app/platform/display_reader.h"
#include "app/platform/portal_request.h"

namespace vantu::app {

// How long the portal may take, a permission dialog of the desktop included.
inline constexpr std::chrono::seconds kScreenshotPatience{60};

// What a Screenshot answer means for `screen`: the picture cut to it, a refusal (a cancelled or
// failed request, or a call the bus refused), or a failure (no answer in time, an unreadable
// picture, a display that went away). The picture file is deleted in every case. GUI thread.
DisplayReading reading_of(const PortalAnswer& answer, QScreen* screen);

class ScreenshotPortal : public DisplayReader {
 public:
  explicit ScreenshotPortal(QDBusConnection bus);

  void read(QScreen* screen, std::function<void(DisplayReading)> done) override;
  // "denied" when the desktop has no Screenshot portal or its permission store says no for this
  // application, else "granted".
  const char* permission() override;

 private:
  QDBusConnection m_bus;
};

}  // namespace vantu::app
