// vantu-e2e-tray-host: the panel's part of a StatusNotifierItem tray on the session bus the test
// gives it, as trayer is for XEmbed icons on X: it owns the StatusNotifierWatcher name, with a host
// registered, so that applications see a system tray and register their icons with it. It prints
// "ready" once it owns the name, then "item SERVICE" for every icon registered.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QStringList>
#include <cstdio>

namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";

class Watcher : public QObject, public QDBusContext {
  Q_OBJECT

 public:
  QStringList items;
};

class WatcherAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host_registered)
  Q_PROPERTY(int ProtocolVersion READ protocol_version)

 public:
  explicit WatcherAdaptor(Watcher* watcher) : QDBusAbstractAdaptor(watcher), m_watcher(watcher) {}

  QStringList items() const { return m_watcher->items; }
  bool host_registered() const { return true; }
  int protocol_version() const { return 0; }

 public Q_SLOTS:
  // An icon names its service, or only its object path on the caller's connection.
  void RegisterStatusNotifierItem(const QString& service) {
    const QString sender = m_watcher->message().service();
    const QString item = service.startsWith('/') ? sender + service : service;
    if (m_watcher->items.contains(item)) return;
    m_watcher->items.append(item);
    std::printf("item %s\n", qPrintable(item));
    std::fflush(stdout);
    Q_EMIT StatusNotifierItemRegistered(item);
  }
  void RegisterStatusNotifierHost(const QString&) {}

 Q_SIGNALS:
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierItemUnregistered(const QString& service);
  void StatusNotifierHostRegistered();

 private:
  Watcher* m_watcher;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  Watcher watcher;
  new WatcherAdaptor(&watcher);
  if (!bus.isConnected() || !bus.registerObject("/StatusNotifierWatcher", &watcher) ||
      !bus.registerService(kWatcher)) {
    std::fputs("vantu-e2e-tray-host: cannot own the watcher's name on the session bus\n", stderr);
    return 1;
  }
  std::puts("ready");
  std::fflush(stdout);
  return app.exec();
}

#include "tray_host.moc"
