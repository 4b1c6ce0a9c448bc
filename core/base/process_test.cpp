/*
 * Runs real shell commands through run_process and checks what comes back: how the program ended,
 * its exit code or signal, and what it wrote to each stream. Small scripts force the cases, so the
 * tests need /bin/sh and the usual Unix tools. Timing checks use wide margins, such as 5 seconds
 * for a 200 ms timeout, so a slow machine does not fail them.
 */
#include "core/base/process.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vantu {
namespace {

using namespace std::chrono_literals;

TEST(Process, CollectsOutputsAndExitCode) {
  auto result = run_process("/bin/sh", {"-c", "printf out; printf err >&2; exit 3"});
  EXPECT_EQ(result.end, ProcessResult::End::Exited);
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(result.out, "out");
  EXPECT_EQ(result.err, "err");
}

TEST(Process, StandardInputIsTheNullDevice) {
  // cat ends at once because it reads end of file; with an inherited terminal it would wait, and
  // the 10 s limit would pass before "done" is printed.
  auto result = run_process("/bin/sh", {"-c", "cat; echo done"}, 10s);
  EXPECT_EQ(result.out, "done\n");
}

// The first output is told once, when it arrives: not while the program is still silent.
TEST(Process, TellsTheFirstOutputOnceWhenItArrives) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::vector<Clock::duration> calls;
  const auto result = run_process("/bin/sh", {"-c", "sleep 0.3; printf a; sleep 0.2; printf b"},
                                  10s, {}, std::nullopt, kProcessOutputLimit,
                                  [&] { calls.push_back(Clock::now() - start); });
  EXPECT_EQ(result.out, "ab");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_GE(calls[0], 300ms);

  // Standard error alone does not count as first output.
  int silent_calls = 0;
  run_process("/bin/sh", {"-c", "printf err >&2"}, 10s, {}, std::nullopt, kProcessOutputLimit,
              [&] { ++silent_calls; });
  EXPECT_EQ(silent_calls, 0);
}

TEST(Process, ReportsSignalTimeoutAndStop) {
  // $$ is the shell's own pid, so the program dies by signal 9 instead of exiting.
  const auto killed = run_process("/bin/sh", {"-c", "kill -9 $$"});
  EXPECT_EQ(killed.end, ProcessResult::End::Signalled);
  EXPECT_EQ(killed.signal, 9);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_process("/bin/sleep", {"30"}, 200ms).end, ProcessResult::End::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

  std::stop_source stop;
  // run_process blocks this thread, so the stop has to be requested from another one.
  std::thread stopper([&] {
    std::this_thread::sleep_for(100ms);
    stop.request_stop();
  });
  EXPECT_EQ(run_process("/bin/sleep", {"30"}, 60s, stop.get_token()).end,
            ProcessResult::End::Stopped);
  // A std::thread still joinable when destroyed ends the whole test program.
  stopper.join();
}

TEST(Process, StartFailureCarriesTheSystemText) {
  try {
    run_process("/nonexistent/helper", {});
    FAIL() << "started";
  } catch (const ProcessStartError& e) {
    EXPECT_EQ(e.message(), "No such file or directory");
  }
}

TEST(Process, LargeOutputDoesNotBlock) {
  // Three million bytes are far more than a pipe holds by default, so the script can finish only
  // if its output is read while it runs.
  auto result = run_process("/bin/sh", {"-c", "head -c 3000000 /dev/zero"}, 30s);
  EXPECT_EQ(result.end, ProcessResult::End::Exited);
  EXPECT_EQ(result.out.size(), 3000000);
}

TEST(Process, OutputIsBounded) {
  // Standard output past the limit kills the program, whether it goes on writing or has ended.
  for (const char* script : {"cat /dev/zero", "head -c 2000 /dev/zero"}) {
    const auto result = run_process("/bin/sh", {"-c", script}, 30s, {}, std::nullopt, 1000);
    EXPECT_EQ(result.end, ProcessResult::End::OutputTooLarge) << script;
    EXPECT_EQ(result.out.size(), 1000) << script;
  }
  // A long standard error keeps its beginning and its end.
  const auto result = run_process(
      "/bin/sh",
      {"-c", "echo first >&2; head -c 3000000 /dev/zero | tr '\\0' x >&2; echo last >&2"});
  EXPECT_EQ(result.end, ProcessResult::End::Exited);
  EXPECT_EQ(result.err.size(), 2 * kProcessErrorKept + 1);
  EXPECT_TRUE(result.err.startsWith("first\nxxx"));
  EXPECT_TRUE(result.err.endsWith("xxxlast\n"));
}

}  // namespace
}  // namespace vantu
