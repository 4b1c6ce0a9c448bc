// Whether this process can open its windows: the desktop app needs a graphical session. Without
// one the toolkit would abort with nothing said, so start-up asks first and says what is missing.
#pragma once

#include <optional>
#include <string>

namespace vantu::app {

// Nothing when the X server named by DISPLAY answers, when a Wayland session is announced
// (WAYLAND_DISPLAY) and no platform was forced, or when another windowing platform was chosen with
// QT_QPA_PLATFORM; otherwise the sentence that start-up prints: which variable is missing, or that
// the X server DISPLAY names does not answer. Call before the application object exists.
std::optional<std::string> graphical_session_problem();

}  // namespace vantu::app
