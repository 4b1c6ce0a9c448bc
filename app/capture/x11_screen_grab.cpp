/*
 * Reads an area of the root window with one request and wraps the reply in a QImage without
 * copying the pixels. The server's pixel layout is checked first, since the words are used as they
 * arrive. An unsuitable layout gives nullopt and a failed read a null image, so the caller can
 * tell them apart.
 */
#include "app/capture/x11_screen_grab.h"

#include <cstdint>
#include <cstdlib>

namespace vantu::app {
namespace {

// True when the root window's pixels arrive as 0x??RRGGBB words in the machine's byte order,
// which is what QImage::Format_RGB32 holds.
bool root_pixels_are_rgb32(const xcb_setup_t* setup, const xcb_screen_t* screen) {
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool words = false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
    // Depth counts the meaningful bits, not the storage: pixels of depth 24 may be packed into 24
    // bits or padded to 32.
    if (it.data->depth == screen->root_depth) words = it.data->bits_per_pixel == 32;
  }
  if (!words) return false;
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
       xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
         xcb_visualtype_next(&visuals)) {
      const xcb_visualtype_t* visual = visuals.data;
      // The colour masks that matter are those of the root's own visual, which may be listed under
      // any of the depths.
      if (visual->visual_id != screen->root_visual) continue;
      return visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xff0000 &&
             visual->green_mask == 0x00ff00 && visual->blue_mask == 0x0000ff;
    }
  }
  return false;
}

}  // namespace

std::optional<QImage> x11_grab(xcb_connection_t* connection, const QRect& area) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
  if (!screen || !root_pixels_are_rgb32(setup, screen)) return std::nullopt;

  xcb_generic_error_t* error = nullptr;
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                    static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                    static_cast<std::uint16_t>(area.width()),
                    static_cast<std::uint16_t>(area.height()), ~0u),
      &error);
  // The error stays null on success, and free accepts null.
  std::free(error);
  const auto pixels = static_cast<std::size_t>(area.width()) * area.height();
  // A reply shorter than 4 bytes per pixel would let the loop below run past its end.
  if (!reply || static_cast<std::size_t>(xcb_get_image_data_length(reply)) < pixels * 4) {
    std::free(reply);
    return QImage();
  }
  // The server leaves the unused top byte as it likes; the screenshot is opaque, and its PNG
  // carries that byte as alpha.
  auto* words = reinterpret_cast<std::uint32_t*>(xcb_get_image_data(reply));
  for (std::size_t i = 0; i < pixels; ++i) words[i] |= 0xff000000u;
  // The image now owns the reply. The cleanup frees `reply` and not `words`, because the pixels
  // lie inside that allocation; it runs when the last image sharing the memory goes. Rows are
  // width * 4 bytes with no padding.
  return QImage(
      reinterpret_cast<const uchar*>(words), area.width(), area.height(), area.width() * 4,
      QImage::Format_RGB32, [](void* memory) { std::free(memory); }, reply);
}

}  // namespace vantu::app
