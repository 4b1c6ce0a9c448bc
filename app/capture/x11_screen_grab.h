// The X11 road of grab_display: one GetImage request on the root window.
#pragma once

#include <xcb/xcb.h>

#include <QImage>
#include <QRect>
#include <optional>

namespace vantu::app {

// The area of the first screen's root window (device pixels) as Format_RGB32, sharing the reply's
// memory. Nothing when the server's pixels are not little-endian 32-bit words with 8-bit red,
// green and blue (the caller takes another road); a null image when the server refuses the read.
// Thread-compatible: uses the connection it is given.
std::optional<QImage> x11_grab(xcb_connection_t* connection, const QRect& area);

}  // namespace vantu::app
