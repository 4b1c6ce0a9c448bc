#include "cli/interrupt_stop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vantu::cli {
namespace {

// One test: the signal mark is the process's own, so a second InterruptStop would start marked.
TEST(InterruptStop, ASignalStopsAtTheNextPollAndAtOnceOnceWatched) {
  InterruptStop interrupt;
  interrupt.poll();
  EXPECT_FALSE(interrupt.token().stop_requested());
  ASSERT_EQ(::raise(SIGINT), 0);  // handled: the process goes on
  EXPECT_FALSE(interrupt.token().stop_requested());
  interrupt.poll();
  EXPECT_TRUE(interrupt.token().stop_requested());

  InterruptStop watched;
  watched.watch();  // the earlier mark is polled at once
  EXPECT_TRUE(watched.token().stop_requested());
}

TEST(InterruptStop, AWatchedSignalStopsWithoutAPoll) {
  // Runs in a fresh run of the program, so that its signal mark starts clear.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InterruptStop interrupt;
        interrupt.watch();
        ::kill(::getpid(), SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!interrupt.token().stop_requested() && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::exit(interrupt.token().stop_requested() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vantu::cli
