// vantu-e2e-read-display: writes what the X display shows, the root window's pixels as the server
// holds them (XGetImage), to a PNG file, so that tests judge what a person sees rather than what a
// page believes it drew.
//   vantu-e2e-read-display <out.png> [<x> <y> <width> <height>]
// Without an area the whole screen is read.
#include <xcb/xcb.h>

#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fputs("usage: vantu-e2e-read-display <out.png> [<x> <y> <width> <height>]\n", stderr);
    return 2;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fputs("cannot connect to the X server\n", stderr);
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen->root_depth != 24) {
    std::fputs("only 24-bit displays are read\n", stderr);
    return 1;
  }
  int area[4] = {0, 0, screen->width_in_pixels, screen->height_in_pixels};
  for (int i = 0; argc == 6 && i < 4; ++i) area[i] = std::stoi(argv[2 + i]);
  const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
      xcb_get_image_reply(
          connection,
          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                        static_cast<std::int16_t>(area[0]), static_cast<std::int16_t>(area[1]),
                        static_cast<std::uint16_t>(area[2]), static_cast<std::uint16_t>(area[3]),
                        ~0u),
          nullptr),
      &std::free);
  if (!reply) {
    std::fputs("cannot read the root window\n", stderr);
    return 1;
  }
  // A 24-bit ZPixmap is 32 bits a pixel with no row padding, blue first: Qt's RGB32.
  const QImage image(xcb_get_image_data(reply.get()), area[2], area[3], area[2] * 4,
                     QImage::Format_RGB32);
  const bool saved = image.save(QString::fromLocal8Bit(argv[1]), "PNG");
  xcb_disconnect(connection);
  if (!saved) {
    std::fputs("cannot write the PNG file\n", stderr);
    return 1;
  }
  return 0;
}
