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
  const double ymax =
      frame ? std::max(frame->height - kPanelHeight - kMargin, kMargin) : kFallbackPanelTop;
  const double xmax = std::max(width - kPanelWidth - kMargin, kMargin);
  // The panel's top may reach ymax, so its bottom may reach ymax + kPanelHeight.
  const double bottom_limit = ymax + kPanelHeight;

  // Beside the selection, its top level with the selection's.
  const double py_beside = std::min(std::max(selection.y, kMargin), ymax);
  const double right = selection.x + selection.w + kMargin;
  if (right + kPanelWidth <= width - kMargin) return {ox + right, oy + py_beside};
  const double left = selection.x - kPanelWidth - kMargin;
  if (left >= kMargin) return {ox + left, oy + py_beside};

  // Under or over it, its left edge level with the selection's as far as the display allows.
  const double px_level = std::min(std::max(selection.x, kMargin), xmax);
  const double below = selection.y + selection.h + kMargin;
  if (below + kPanelHeight <= bottom_limit) return {ox + px_level, oy + below};
  const double above = selection.y - kPanelHeight - kMargin;
  if (above >= kMargin) return {ox + px_level, oy + above};

  // No room anywhere around it: against the right edge.
  return {ox + xmax, oy + py_beside};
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
