// Whether the desktop hosts tray icons. Vantu lives in the tray: without a tray host it would run
// on with no way to reach it, so start-up gives a host a moment to appear (at login the app may
// start before the panel that hosts its icon) and otherwise ends with a message.
#pragma once

#include <chrono>
#include <functional>

namespace vantu::app {

inline constexpr std::chrono::seconds kTrayHostPatience{10};

inline constexpr char kNoTrayHostMessage[] =
    "Vantu cannot show its tray icon: no system tray is available. Vantu lives in the tray; start "
    "it in a desktop session whose panel hosts tray icons (StatusNotifierItem or XEmbed).";

// Calls `missing` once, on the GUI thread, when no tray host has appeared within `patience`;
// nothing when one is there now or comes in time. GUI thread.
void expect_tray_host(std::chrono::milliseconds patience, std::function<void()> missing);

}  // namespace vantu::app
