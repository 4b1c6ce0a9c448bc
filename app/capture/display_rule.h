// Which display a capture photographs: the one under the pointer.
#pragma once

#include <cstddef>
#include <vector>

namespace vantu::app {

// A display as the platform lists it: position and size (0 for a value it cannot report) and its
// scale factor (1 when it cannot report one). Each user says in which units.
struct DisplayBounds {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double scale = 1;
};

// The index of the first display (logical units) that holds the pointer, either within its logical
// size or within its size multiplied by its scale factor; the first display when none does.
// `displays` must not be empty. Pure.
std::size_t choose_display(const std::vector<DisplayBounds>& displays, double px, double py);

}  // namespace vantu::app
