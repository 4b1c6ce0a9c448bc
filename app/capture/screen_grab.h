// Reading one display's pixels into the held screenshot: the one step of a capture start whose
// cost grows with the display, so it takes the shortest road the session offers.
#pragma once

#include <QImage>

class QScreen;

namespace vantu::app {

// The display's full image in device pixels, as Format_RGB32 or another 32-bit format; a null
// image when the display cannot be read. On X11 the pixels come straight from the server in one
// request (Qt's own screen grab converts them twice, which costs ten times more on a large
// display); elsewhere, or on an X server whose pixels are not 32-bit words, Qt reads them. GUI
// thread.
QImage grab_display(QScreen* screen);

}  // namespace vantu::app
