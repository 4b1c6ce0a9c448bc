// What the command line asks of `vantu`: to run (a later start opens the main window of the one
// that runs), to start a capture (in the one that runs, or once this one is up), or only to print
// its version or its usage. Read before anything needs a display.
#pragma once

#include <string>
#include <vector>

namespace vantu::app {

enum class Launch { Run, Capture, Version, Help };

struct CommandLine {
  Launch launch = Launch::Run;
  // Set when the arguments cannot be followed: what is wrong, as a sentence.
  std::string problem;
};

inline constexpr char kUsage[] =
    "usage: vantu [--capture]\n"
    "       vantu --version | --help\n"
    "\n"
    "  --capture  start a capture at once (in the Vantu that runs, or after starting it)\n"
    "  --version  print the version\n"
    "  --help     print this text\n";

// The arguments after the program's name. Pure.
CommandLine parse_command_line(const std::vector<std::string>& args);

}  // namespace vantu::app
