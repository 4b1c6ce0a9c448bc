// Vantu's icon, drawn from desktop/app.vantu.Vantu.svg at every size the icon theme gets and
// embedded in the app: the tray icon and every window show it, installed or not.
#pragma once

#include <QIcon>

namespace vantu::app {

// The icon with a picture for each size. GUI thread.
QIcon app_icon();

}  // namespace vantu::app
