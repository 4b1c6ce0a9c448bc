/*
 * Picks the screen to capture from the compositor's answer, the focused window and the list order.
 * capture_display() gathers these on each call, and choose_wayland_display() ranks them without
 * touching Qt's screens or D-Bus.
 */
#include "app/platform/wayland_display.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "core/base/errors.h"

namespace vantu::app {
namespace {

// A desktop without KWin answers at once that there is no such service.
constexpr int kActiveOutputCallMs = 300;

std::optional<QString> active_output_name() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  const QDBusMessage call =
      QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/KWin"),
                                     QStringLiteral("org.kde.KWin"), "activeOutputName");
  const QDBusMessage reply = bus.call(call, QDBus::Block, kActiveOutputCallMs);
  // An error or a timeout gives no name, so the choice falls back to the focused window.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    return std::nullopt;
  }
  return reply.arguments().first().toString();
}

}  // namespace

std::size_t choose_wayland_display(const std::vector<QString>& names,
                                   const std::optional<QString>& active,
                                   std::optional<std::size_t> focused) {
  // With names DP-1 and HDMI-1, an active HDMI-1 gives 1; a name not in the list falls through to
  // the focused index.
  if (active) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == *active) return i;
    }
  }
  if (focused && *focused < names.size()) return *focused;
  return 0;
}

QScreen* WaylandDisplayChooser::capture_display() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  // Refusing an empty list here keeps the fallback index 0 valid.
  if (screens.isEmpty()) throw Error("No display found");
  std::vector<QString> names;
  for (const QScreen* screen : screens) names.push_back(screen->name());
  std::optional<std::size_t> focused;
  if (const QWindow* window = QGuiApplication::focusWindow()) {
    // indexOf() gives -1 for a screen that is not listed, which leaves the focus unset.
    const qsizetype index = screens.indexOf(window->screen());
    if (index >= 0) focused = static_cast<std::size_t>(index);
  }
  return screens[static_cast<qsizetype>(
      choose_wayland_display(names, active_output_name(), focused))];
}

}  // namespace vantu::app
