#include "app/system/desktop_scheme.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include "app/system/color_scheme.h"

namespace vantu::app {
namespace {

constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char kAppearanceNamespace[] = "org.freedesktop.appearance";
constexpr char kColorSchemeKey[] = "color-scheme";
// The slot takes the whole message: Qt D-Bus refuses a slot with a QDBusVariant parameter for a
// signal, and looks a slot up by its normalised signature, which has no blanks.
constexpr char kSettingChangedSlot[] = "1on_setting_changed(QDBusMessage)";

}  // namespace

DesktopScheme::DesktopScheme(std::function<void()> changed) : m_changed(std::move(changed)) {
  QCoreApplication::instance()->installEventFilter(this);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"),
              this, kSettingChangedSlot);
  QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                     kSettingsInterface, QStringLiteral("Read"));
  read << QString::fromLatin1(kAppearanceNamespace) << QString::fromLatin1(kColorSchemeKey);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // A desktop without the portal, or a portal without the setting, leaves it unknown.
    if (!reply.isError()) set_portal_value(portal_color_scheme(reply.value().variant()));
    call->deleteLater();
  });
}

bool DesktopScheme::palette_dark() const {
  // Only a GUI application has a palette.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool DesktopScheme::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
    m_changed();
  return false;
}

void DesktopScheme::on_setting_changed(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.size() != 3 || args[0].toString() != QLatin1String(kAppearanceNamespace) ||
      args[1].toString() != QLatin1String(kColorSchemeKey)) {
    return;
  }
  set_portal_value(portal_color_scheme(args[2]));
}

void DesktopScheme::set_portal_value(std::optional<std::uint32_t> value) {
  if (value == m_portal_value) return;
  m_portal_value = value;
  m_changed();
}

}  // namespace vantu::app
