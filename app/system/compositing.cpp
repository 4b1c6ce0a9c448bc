#include "app/system/compositing.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace vantu::app {
namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The selection of the first X screen, which every display of the desktop lies on (the screenshot
// reads the same root window).
constexpr char kCompositorSelection[] = "_NET_WM_CM_S0";

}  // namespace

bool compositing_manager_running() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // A Wayland compositor composites every window.
  if (gui && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return true;
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return false;
  const std::string name = kCompositorSelection;
  const Owned<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(
          connection,
          xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
          nullptr),
      &std::free);
  if (!atom) return false;
  const Owned<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                    nullptr),
      &std::free);
  return owner && owner->owner != XCB_NONE;
}

}  // namespace vantu::app
