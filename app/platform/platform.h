// The platform layer: the desktop system beneath the application, one interface per concern (the
// held screenshot's pixels, which display a capture covers, the global shortcuts, the session
// checks) with an X11 side (the X server's pixels and key grabs) and a Wayland side (the
// freedesktop Screenshot and GlobalShortcuts portals). The side is chosen once at start from Qt's
// platform; nothing above this layer knows which one runs.
#pragma once

#include <QByteArray>
#include <memory>
#include <optional>

#include "app/platform/display_chooser.h"
#include "app/platform/display_reader.h"
#include "app/shortcuts/shortcut_facility.h"

namespace vantu::app {

// Why a desktop without a global-shortcut service refuses the shortcuts.
inline constexpr char kNoShortcutServiceReason[] =
    "this desktop gives applications no global shortcuts; bind the command in its keyboard "
    "settings instead";

struct Platform {
  std::unique_ptr<DisplayReader> displays;
  std::unique_ptr<DisplayChooser> chooser;
  std::unique_ptr<ShortcutFacility> shortcuts;
};

// The side of the running session: Wayland when Qt runs on its Wayland platform (the portals
// behind the session bus; a desktop without the GlobalShortcuts portal gets no shortcuts), else
// X11 (without an X server, as on Qt's offscreen platform, Qt reads the screen and no shortcut can
// be bound). Call once the QGuiApplication exists. GUI thread.
Platform make_platform();

// The Qt platform to ask for before the application object exists, when the environment names
// none (`qt_platform` empty): "wayland;xcb" in a Wayland session (`wayland_display` set, or
// `session_type` "wayland"), where Qt on some desktops would otherwise choose XWayland, on which
// the screen cannot be read nor keys grabbed; XWayland stays the fallback when Qt's Wayland plugin
// is missing. Nothing otherwise. Pure.
std::optional<QByteArray> preferred_qt_platform(const QByteArray& qt_platform,
                                                const QByteArray& wayland_display,
                                                const QByteArray& session_type);

}  // namespace vantu::app
