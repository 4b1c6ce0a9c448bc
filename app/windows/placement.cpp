/*
 * Computes window corners in logical units from plain numbers, with fallbacks for a missing
 * display, and escapes text for use in a query.
 */
#include "app/windows/placement.h"

#include <algorithm>

namespace vantu::app {
namespace {

constexpr double kMargin = 16;
constexpr double kFallbackWidth = 1440;
constexpr double kFallbackPanelTop = 344;
constexpr double kFloatingRight = 24;
constexpr double kFloatingTop = 48;

}  // namespace

QPointF panel_position(const Rect& selection, const std::optional<DisplayFrame>& frame) {
  const double ox = frame ? frame->x : 0;
  const double oy = frame ? frame->y : 0;
  const double width = frame ? frame->width : kFallbackWidth;
  // In a frame under 572 high the margin wins: at 500, 500 - 540 - 16 = -56 becomes 16.
  const double ymax =
      frame ? std::max(frame->height - kPanelHeight - kMargin, kMargin) : kFallbackPanelTop;

  // Relative to the frame until the return adds its origin. On a 1440-wide frame, x 1000 and width
  // 300 give 1316; 1316 + 420 passes 1424, so the left side, 1000 - 420 - 16 = 564, is taken.
  double px = selection.x + selection.w + kMargin;
  if (px + kPanelWidth > width - kMargin) {
    const double left = selection.x - kPanelWidth - kMargin;
    px = left >= kMargin ? left : std::max(width - kPanelWidth - kMargin, kMargin);
  }
  const double py = std::min(std::max(selection.y, kMargin), ymax);
  return {ox + px, oy + py};
}

QPointF floating_position(const std::optional<DisplayBounds>& display, double window_width) {
  if (!display) return {100, 80};
  const double f = display->scale;
  // Device pixels become logical units before the logical sizes are subtracted: 2880 / 2 - 360 -
  // 24 = 1056.
  return {display->x / f + display->width / f - window_width - kFloatingRight,
          display->y / f + kFloatingTop};
}

QString percent_encode(const QString& text) {
  static const char kHex[] = "0123456789ABCDEF";
  QString out;
  for (const char c : text.toUtf8()) {
    // Plain char may be signed; unsigned keeps both table indexes within 0 to 15.
    const auto byte = static_cast<unsigned char>(c);
    const bool keep = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                      byte == '~';
    if (keep) {
      out += QChar(byte);
    } else {
      out += '%';
      out += QChar(kHex[byte >> 4]);
      out += QChar(kHex[byte & 0xF]);
    }
  }
  return out;
}

}  // namespace vantu::app
