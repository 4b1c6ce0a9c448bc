/*
 * Turns portal answers into display readings and finds out whether screenshots are allowed. read()
 * sends an asynchronous request, and reading_of() sorts its answer into a picture, a refusal or a
 * failure. permission() takes no picture: it makes up to two short blocking calls, first for the
 * portal's version and then to the permission store.
 */
#include "app/platform/screenshot_portal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "core/base/errors.h"

namespace vantu::app {
namespace {

constexpr char kScreenshotInterface[] = "org.freedesktop.portal.Screenshot";
constexpr int kQuickCallMs = 1000;

// The bus refuses a call this way when the service, object or method is not there at all.
bool names_missing_service(const QString& error_name) {
  // The prefix covers errors such as UnknownMethod, UnknownObject and UnknownInterface.
  return error_name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Unknown")) ||
         error_name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         error_name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

QRect desktop_bounds() {
  QRect bounds;
  // Uniting starts from a null rectangle, which adds nothing: screens of 1920x1080 at x 0 and x
  // 1920 give 3840x1080.
  for (const QScreen* screen : QGuiApplication::screens()) bounds |= screen->geometry();
  return bounds;
}

// Whether the portal's permission store holds "no" for screenshots by unsandboxed applications,
// whose id there is empty.
bool store_says_no(const QDBusConnection& bus) {
  QDBusMessage lookup = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
      QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
      QStringLiteral("org.freedesktop.impl.portal.PermissionStore"), QStringLiteral("Lookup"));
  lookup << QStringLiteral("screenshot") << QStringLiteral("screenshot");
  const QDBusMessage reply = bus.call(lookup, QDBus::Block, kQuickCallMs);
  // A store that is absent, slow or has no such entry has not said no, so the caller goes on to
  // report "granted".
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  QMap<QString, QStringList> permissions;
  reply.arguments().first().value<QDBusArgument>() >> permissions;
  return permissions.value(QString()).contains(QStringLiteral("no"));
}

}  // namespace

DisplayReading reading_of(const PortalAnswer& answer, QScreen* screen) {
  DisplayReading reading;
  // Errors and timeouts are sorted out before the code is read: both leave it at its default of 2,
  // which would otherwise pass for a refusal.
  if (answer.error_name) {
    reading.refusal =
        names_missing_service(*answer.error_name) ? Refusal::Unavailable : Refusal::Refused;
    return reading;
  }
  if (answer.timed_out) {
    reading.failure = "the desktop's screenshot service did not answer";
    return reading;
  }
  if (answer.code != kPortalSuccess) {
    reading.refusal = Refusal::Refused;
    return reading;
  }
  try {
    // The file is taken before the screen is checked, so that the picture does not stay on disk
    // when the display is gone.
    const QImage desktop =
        take_picture_file(answer.results.value(QStringLiteral("uri")).toString());
    if (!screen) throw Error("the display went away");
    reading.image =
        cut_output(desktop, desktop_bounds(), screen->geometry(), screen->devicePixelRatio());
    if (reading.image.isNull()) throw Error("the desktop's picture does not show this display");
  } catch (...) {
    // Any throw above ends here; the image is cleared so that a failure does not travel with a
    // picture.
    reading.image = QImage();
    reading.failure = message_of(std::current_exception());
  }
  return reading;
}

ScreenshotPortal::ScreenshotPortal(QDBusConnection bus) : m_bus(std::move(bus)) {}

void ScreenshotPortal::read(QScreen* screen, std::function<void(DisplayReading)> done) {
  const QString token = next_portal_token();
  QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                     kScreenshotInterface, "Screenshot");
  call << QString() << QVariantMap{{"handle_token", token}, {"interactive", false}};
  // The screen may be unplugged during the wait of up to a minute; the QPointer then turns null,
  // which reading_of() reports as a failure.
  PortalRequest::send(m_bus, call, token, kScreenshotPatience,
                      [target = QPointer<QScreen>(screen), done = std::move(done)](
                          const PortalAnswer& answer) { done(reading_of(answer, target)); });
}

const char* ScreenshotPortal::permission() {
  QDBusMessage get = QDBusMessage::createMethodCall(
      kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  get << QString::fromLatin1(kScreenshotInterface) << QStringLiteral("version");
  const QDBusMessage reply = m_bus.call(get, QDBus::Block, kQuickCallMs);
  // Any reply to the version query proves the interface is there; its value is not looked at. An
  // error or a timeout both count as denied.
  if (reply.type() != QDBusMessage::ReplyMessage) return "denied";
  return store_says_no(m_bus) ? "denied" : "granted";
}

}  // namespace vantu::app
