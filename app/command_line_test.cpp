/*
 * Runs argument lists through the parser and compares both the launch and the exact wording of the
 * problem, which is part of what is promised.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace vantu::app {
namespace {

TEST(CommandLine, OptionsAndWhatIsRefused) {
  // Two options are refused even when each is valid alone, because the count is checked before the
  // content; "--capture=now" fails because the whole argument is compared.
  const struct {
    std::vector<std::string> args;
    Launch launch;
    std::string problem;
  } cases[] = {
      {{}, Launch::Run, ""},
      {{"--capture"}, Launch::Capture, ""},
      {{"--version"}, Launch::Version, ""},
      {{"--help"}, Launch::Help, ""},
      {{"-h"}, Launch::Help, ""},
      {{"--capture", "--version"}, Launch::Run, "vantu takes one option at most"},
      {{"--capture=now"}, Launch::Run, "unknown option \"--capture=now\""},
      {{"capture"}, Launch::Run, "unknown option \"capture\""},
      {{""}, Launch::Run, "unknown option \"\""},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse_command_line(c.args);
    EXPECT_EQ(line.problem, c.problem) << ::testing::PrintToString(c.args);
    EXPECT_EQ(line.launch, c.launch) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace vantu::app
