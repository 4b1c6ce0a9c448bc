/*
 * Folds the arguments into one action and gives the word that stands for an action.
 */
#include "app/launch_options.h"

namespace vantu::app {

LaunchOptions read_launch_options(const std::vector<std::string>& args) {
  LaunchOptions options;
  for (const std::string& arg : args) {
    // Returns a fresh result, so help wins over what came before: `--capture --collect -h` gives
    // Help with no problem set.
    if (arg == "--help" || arg == "-h") return {LaunchAction::Help, {}};
    if (arg == "--version") return {LaunchAction::Version, {}};
    const LaunchAction asked = arg == "--capture"   ? LaunchAction::Capture
                               : arg == "--collect" ? LaunchAction::Collect
                                                    : LaunchAction::Open;
    // An argument not known here must not reset an action already found.
    if (asked == LaunchAction::Open) continue;
    // The same option twice is no conflict, because the action then equals the one asked.
    if (options.action != LaunchAction::Open && options.action != asked) {
      options.problem = "vantu: --capture and --collect cannot be asked for at once";
    }
    options.action = asked;
  }
  return options;
}

const char* request_word(LaunchAction action) {
  switch (action) {
    case LaunchAction::Capture:
      return "capture";
    case LaunchAction::Collect:
      return "collect";
    default:
      return "open";
  }
}

}  // namespace vantu::app
