// Durations of tests for the build they run in. The sanitizer build runs unoptimised, instrumented
// code several times slower, from process start-up on, so a time bound (which tells work that
// grows with its input from work that explodes, seconds against minutes) or the spread of moments
// at which a test interrupts a process is scaled there by kSanitizerSlowdown; the normal build
// uses the durations as written.
#pragma once

#include <chrono>

namespace vantu::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSanitizerSlowdown = 10;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif

// The duration a test allows or waits in this build.
constexpr std::chrono::milliseconds scaled_to_build(std::chrono::milliseconds duration) {
  return duration * kSanitizerSlowdown;
}

}  // namespace vantu::testing
