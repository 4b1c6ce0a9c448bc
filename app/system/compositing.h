// Whether a compositing manager draws the windows. Without one the X server has no way to show
// what lies behind a translucent window: its clear pixels come out black, so windows that round
// their corners or cast their own shadow must fill their whole rectangle instead.
#pragma once

namespace vantu::app {

// True on Wayland, whose compositor draws every window; under X11 true while a compositing manager
// owns the screen's _NET_WM_CM_S<n> selection; false otherwise. GUI thread.
bool compositing_manager_running();

}  // namespace vantu::app
