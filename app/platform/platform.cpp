/*
 * Builds the platform objects from what Qt is running on. The Wayland branch gives the portal
 * classes one session bus; every other platform name takes the X11 classes. In both branches
 * shortcuts need a further check, a portal query or a live X connection, and otherwise get a
 * facility that carries the reason. preferred_qt_platform belongs earlier in the start, since its
 * answer is of use only before the application object that make_platform relies on.
 */
#include "app/platform/platform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>

#include "app/platform/screenshot_portal.h"
#include "app/platform/shortcuts_portal.h"
#include "app/platform/wayland_display.h"
#include "app/platform/x11_side.h"
#include "app/shortcuts/x11_shortcut_facility.h"

namespace vantu::app {
namespace {

// Bounds how long the blocking portal query can hold up the start.
constexpr int kQuickCallMs = 1000;

// Whether the desktop's portal offers the interface (it answers the interface's version).
bool portal_offers(const QDBusConnection& bus, const char* interface) {
  QDBusMessage get = QDBusMessage::createMethodCall(
      kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  get << QString::fromLatin1(interface) << QStringLiteral("version");
  // An error reply and a timeout both give a message of another type, so a silent portal counts as
  // not offering the interface.
  return bus.call(get, QDBus::Block, kQuickCallMs).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

Platform make_platform() {
  Platform platform;
  // A prefix test, because Qt also has Wayland platforms with longer names, such as wayland-egl.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    platform.displays = std::make_unique<ScreenshotPortal>(bus);
    platform.chooser = std::make_unique<WaylandDisplayChooser>();
    if (portal_offers(bus, "org.freedesktop.portal.GlobalShortcuts")) {
      platform.shortcuts = std::make_unique<PortalShortcutFacility>(bus);
    } else {
      platform.shortcuts = std::make_unique<UnavailableShortcutFacility>(kNoShortcutServiceReason);
    }
    return platform;
  }
  platform.displays = std::make_unique<X11DisplayReader>();
  platform.chooser = std::make_unique<X11DisplayChooser>();
  // Platforms other than xcb may still answer for X11 (the offscreen one does) without a
  // connection to a server.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // The interface pointer is null on platforms without X11 support, so it is tested before its
  // connection.
  if (x11 && x11->connection()) {
    platform.shortcuts = std::make_unique<X11ShortcutFacility>(x11->connection());
  } else {
    platform.shortcuts = std::make_unique<UnavailableShortcutFacility>(kNoShortcutServiceReason);
  }
  return platform;
}

std::optional<QByteArray> preferred_qt_platform(const QByteArray& qt_platform,
                                                const QByteArray& wayland_display,
                                                const QByteArray& session_type) {
  if (!qt_platform.isEmpty()) return std::nullopt;
  if (wayland_display.isEmpty() && session_type != "wayland") return std::nullopt;
  // Qt tries the names in this list in order.
  return QByteArray("wayland;xcb");
}

}  // namespace vantu::app
