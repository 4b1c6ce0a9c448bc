/*
 * Scans the displays in list order, trying each at its logical and then its scaled size, and falls
 * back to index 0.
 */
#include "app/capture/display_rule.h"

namespace vantu::app {
namespace {

// Left and top edges count as inside, right and bottom edges do not.
bool holds(const DisplayBounds& d, double px, double py, double factor) {
  return d.x <= px && px < d.x + d.width * factor && d.y <= py && py < d.y + d.height * factor;
}

}  // namespace

std::size_t choose_display(const std::vector<DisplayBounds>& displays, double px, double py) {
  for (std::size_t i = 0; i < displays.size(); ++i) {
    if (holds(displays[i], px, py, 1) || holds(displays[i], px, py, displays[i].scale)) return i;
  }
  return 0;
}

}  // namespace vantu::app
