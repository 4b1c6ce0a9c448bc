// Whether a compositing manager draws the windows. Without one the X server has no way to show
// what lies behind a translucent window: its clear pixels come out black, so windows that round
// their corners or cast their own shadow must fill their whole rectangle instead.
#pragma once

namespace vantu::app {

// True while a compositing manager owns the screen's _NET_WM_CM_S<n> selection; false without
// one, and on a platform other than X11. GUI thread.
bool compositing_manager_running();

}  // namespace vantu::app
