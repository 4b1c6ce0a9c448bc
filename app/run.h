// The start of the desktop application: one instance per user, no window at start, a tray icon
// and the two global shortcuts, windows on demand, and a process that lives until "Quit Vantu".
#pragma once

namespace vantu::app {

// Runs Vantu and gives the exit status: 0 after "Quit Vantu" or after handing over to an instance
// that already runs, 1 when start-up failed (with the message on standard error).
int run(int argc, char** argv);

}  // namespace vantu::app
