// What a start of vantu is asked to do on its command line: run (or, when Vantu already runs, open
// its main window), start a capture, start a collect session, or print its options or its version.
// Read before anything needs a display. A capture or
// collect session asked of a later start is handed to the running Vantu, so that a key bound to
// `vantu --capture` in a desktop's own keyboard settings works where the application cannot
// register a global shortcut itself.
#pragma once

#include <string>
#include <vector>

namespace vantu::app {

enum class LaunchAction { Open, Capture, Collect, Help, Version };

struct LaunchOptions {
  LaunchAction action = LaunchAction::Open;
  // Why the command line cannot be followed; empty when it can.
  std::string problem;
};

inline constexpr char kUsage[] =
    "Usage: vantu [--capture | --collect]\n"
    "       vantu --version | --help\n"
    "\n"
    "Copies structured text from anything on the screen. Without an option, vantu starts in the\n"
    "system tray, or opens the main window of the Vantu that already runs.\n"
    "\n"
    "Options:\n"
    "  --capture   start a capture on the display in use (starting Vantu first if needed)\n"
    "  --collect   start a collect session, or take the next area of the open one\n"
    "  --version   print the version and end\n"
    "  -h, --help  print this help and end\n"
    "\n"
    "Where the desktop gives applications no global shortcuts, bind `vantu --capture` and\n"
    "`vantu --collect` to keys in its keyboard settings.\n";

// Reads the arguments after the program name. --capture, --collect, --version, --help and -h are
// vantu's own;
// every other argument is left to Qt (-platform, -style, ...). Asking for both a capture and a
// collect session is a problem. Pure.
LaunchOptions read_launch_options(const std::vector<std::string>& args);

// The word a later start sends the running Vantu for the action: "open", "capture" or "collect".
const char* request_word(LaunchAction action);

}  // namespace vantu::app
