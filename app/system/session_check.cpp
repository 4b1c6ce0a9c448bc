/*
 * Works out from QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY whether windows can open, and tries
 * a real X connection only when the variables leave X11 as the one choice.
 */
#include "app/system/session_check.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QtGlobal>

namespace vantu::app {
namespace {

constexpr char kPrefix[] = "vantu needs a graphical session: ";

}  // namespace

std::optional<std::string> graphical_session_problem() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // A prefix test: a value that begins with xcb counts as X11, and another non-empty value ends
  // the check below with no problem.
  const bool x11_forced = platform.startsWith("xcb");
  if (!platform.isEmpty() && !x11_forced) return std::nullopt;
  const QByteArray display = qgetenv("DISPLAY");
  if (display.isEmpty()) {
    if (x11_forced) {
      return std::string(kPrefix) + "DISPLAY is not set (QT_QPA_PLATFORM asks for X11).";
    }
    if (!qgetenv("WAYLAND_DISPLAY").isEmpty()) return std::nullopt;
    return std::string(kPrefix) +
           "neither DISPLAY nor WAYLAND_DISPLAY is set. Start it from a desktop session.";
  }
  if (!x11_forced && !qgetenv("WAYLAND_DISPLAY").isEmpty()) return std::nullopt;
  // xcb_connect does not return null on failure but a connection in an error state, which must
  // still be released with xcb_disconnect.
  xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
  const bool reachable = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (reachable) return std::nullopt;
  return std::string(kPrefix) + "cannot connect to the X server that DISPLAY names (" +
         display.toStdString() + ").";
}

}  // namespace vantu::app
