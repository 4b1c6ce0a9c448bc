/*
 * Matches the single argument exactly; arguments it cannot follow also give Launch::Run, so only a
 * non-empty problem tells a refusal from a plain start.
 */
#include "app/command_line.h"

namespace vantu::app {

CommandLine parse_command_line(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  if (args.size() > 1) return {Launch::Run, "vantu takes one option at most"};
  const std::string& option = args.front();
  if (option == "--capture") return {Launch::Capture, {}};
  if (option == "--version") return {Launch::Version, {}};
  if (option == "--help" || option == "-h") return {Launch::Help, {}};
  return {Launch::Run, "unknown option \"" + option + "\""};
}

}  // namespace vantu::app
