/*
 * Runs validate_args over whole argument lists and is_number over single texts, comparing the
 * exact error message so that a list failing for the wrong reason is noticed.
 */
#include "core/llm/validate_args.h"

#include <gtest/gtest.h>

#include "core/base/errors.h"

namespace vantu::llm {
namespace {

TEST(ValidateArgs, AllowListAndFirstFailure) {
  struct Case {
    QStringList args;
    std::string error;  // empty: passes
  };
  // Position decides how an element is judged. A switch takes no value, so the "5" after
  // "--no-warmup" is read as a flag; "--temp" takes whatever follows, so even the allowed
  // "-no-cnv" fails as a number. Lists with two faults pin down that the leftmost is reported.
  const Case cases[] = {
      {{}, ""},
      {{"--temp", "0", "-s", "1", "-n", "2048", "-c", "8192", "-no-cnv", "--no-display-prompt",
        "--simple-io", "--no-warmup"},
       ""},
      {{"--temp", "0.3", "-n", "1e3"}, ""},
      {{"-m", "other.gguf"}, "Flag -m is not allowed"},
      {{"-f", "prompt.txt"}, "Flag -f is not allowed"},
      {{"-jf", "schema.json"}, "Flag -jf is not allowed"},
      {{"--temp=0"}, "Flag --temp=0 is not allowed"},
      {{"--no-warmup", "5"}, "Flag 5 is not allowed"},
      {{"-s"}, "A flag is missing its value"},
      {{"-no-cnv", "-c"}, "A flag is missing its value"},
      {{"--temp", "warm"}, "Flag value warm is not a number"},
      {{"--temp", "-no-cnv"}, "Flag value -no-cnv is not a number"},
      {{"-s", "1", "--temp", "x", "-m", "y"}, "Flag value x is not a number"},
      {{"-x", "--temp"}, "Flag -x is not allowed"},
  };
  for (const auto& c : cases) {
    const std::string label = c.args.join(' ').toStdString();
    if (c.error.empty()) {
      EXPECT_NO_THROW(validate_args(c.args)) << label;
      continue;
    }
    try {
      validate_args(c.args);
      ADD_FAILURE() << "passed: " << label;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.error) << label;
    }
  }
}

TEST(ValidateArgs, NumberGrammar) {
  const char* numbers[] = {"0",    "-1",    "+2",  "0.3",  "1.",       ".5",   "1e3", "1E+3",
                           "2e-7", "-.5e1", "inf", "-Inf", "INFINITY", "+nan", "NaN", "007"};
  const char* not_numbers[] = {"",   " 1",   "1 ",  "warm",   ".",    "e3",
                               "1e", "1e+",  "--1", "1.2.3",  "0x10", "1_000",
                               "in", "nana", "1,5", "\u0661", "1e3.5"};
  for (const char* text : numbers) EXPECT_TRUE(is_number(text)) << text;
  for (const char* text : not_numbers) EXPECT_FALSE(is_number(text)) << text;
}

}  // namespace
}  // namespace vantu::llm
