// Which display a capture covers on Wayland. A Wayland client learns where the pointer is only
// while it is over one of its own windows, so the compositor is asked which output is active (KWin
// names it over D-Bus; by default that is the output under the pointer); where it does not say,
// the output of the application's focused window, else the first output, is taken.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "app/platform/display_chooser.h"

namespace vantu::app {

// The index among `names` (the outputs in the order Qt lists them) of the output named `active`,
// else `focused` when given, else 0. `names` must not be empty. Pure.
std::size_t choose_wayland_display(const std::vector<QString>& names,
                                   const std::optional<QString>& active,
                                   std::optional<std::size_t> focused);

class WaylandDisplayChooser : public DisplayChooser {
 public:
  QScreen* capture_display() override;
};

}  // namespace vantu::app
