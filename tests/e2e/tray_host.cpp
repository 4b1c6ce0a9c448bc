// vantu-e2e-tray-host: the panel's part of a StatusNotifierItem tray on the session bus the test
// gives it: it owns a host name and registers it with the desktop's StatusNotifierWatcher (KDE's
// kded5 module in the Wayland session), so that applications see a system tray. It prints
// "ready" once registered, then one line "item SERVICE" for every tray icon the watcher announces
// (the registered ones first).
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStringList>
#include <cstdio>

namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";

class Announcer : public QObject {
  Q_OBJECT

 public Q_SLOTS:
  void registered(const QString& service) {
    std::printf("item %s\n", qPrintable(service));
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString name = QStringLiteral("org.kde.StatusNotifierHost-%1").arg(getpid());
  if (!bus.isConnected() || !bus.registerService(name)) {
    std::fputs("vantu-e2e-tray-host: no session bus to register on\n", stderr);
    return 1;
  }
  Announcer announcer;
  bus.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierItemRegistered"),
              &announcer, SLOT(registered(QString)));
  QDBusInterface watcher(kWatcher, kWatcherPath, kWatcher, bus);
  const QDBusMessage reply = watcher.call(QStringLiteral("RegisterStatusNotifierHost"), name);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    std::fprintf(stderr, "vantu-e2e-tray-host: %s\n", qPrintable(reply.errorMessage()));
    return 1;
  }
  std::puts("ready");
  for (const QString& item : watcher.property("RegisteredStatusNotifierItems").toStringList()) {
    announcer.registered(item);
  }
  std::fflush(stdout);
  return app.exec();
}

#include "tray_host.moc"
