// Time bounds of tests, for the build they run in. A bound tells work that grows with its input
// from work that explodes (seconds against minutes). The sanitizer build runs unoptimised,
// instrumented code several times slower, so there a bound is scaled by kSanitizerSlowdown; the
// normal build checks the bound as written.
#pragma once

#include <chrono>

namespace vantu::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSanitizerSlowdown = 10;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif

// The bound a test allows in this build.
constexpr std::chrono::milliseconds time_bound(std::chrono::milliseconds bound) {
  return bound * kSanitizerSlowdown;
}

}  // namespace vantu::testing
