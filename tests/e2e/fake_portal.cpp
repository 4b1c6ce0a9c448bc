// vantu-e2e-fake-portal: stands in for the desktop's portal (org.freedesktop.portal.Desktop) on the
// session bus the test gives it, so that tests meet the app on a desktop that has one.
//   vantu-e2e-fake-portal --color-scheme N --choose PATH
// Settings.Read answers the appearance setting "color-scheme" with N; a line "color-scheme M" on
// standard input changes it and sends SettingChanged. FileChooser.OpenFile answers on its request
// object with PATH as chosen. It prints "ready" once it owns its name, then one JSON object a line
// for every OpenFile call: {"parentWindow", "title", "currentFolder", "multiple", "patterns"}.
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

constexpr char kPath[] = "/org/freedesktop/portal/desktop";

// The patterns of the portal's filters, a(sa(us)).
nlohmann::json patterns_of(const QVariant& filters) {
  nlohmann::json out = nlohmann::json::array();
  if (!filters.canConvert<QDBusArgument>()) return out;
  const QDBusArgument argument = filters.value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    QString name;
    argument.beginStructure();
    argument >> name;
    argument.beginArray();
    while (!argument.atEnd()) {
      uint kind = 0;
      QString pattern;
      argument.beginStructure();
      argument >> kind >> pattern;
      argument.endStructure();
      out.push_back(pattern.toStdString());
    }
    argument.endArray();
    argument.endStructure();
  }
  argument.endArray();
  return out;
}

// Qt D-Bus gives the context of a call to the object its adaptors belong to.
class Portal : public QObject, public QDBusContext {
  Q_OBJECT

 public:
  Portal(uint color_scheme, QString chosen)
      : m_color_scheme(color_scheme), m_chosen(std::move(chosen)) {}

  // The setting, or nothing for any other.
  std::optional<QDBusVariant> read(const QString& name_space, const QString& key) const {
    if (name_space != "org.freedesktop.appearance" || key != "color-scheme") return std::nullopt;
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(m_color_scheme))));
  }

  // Answers the caller on the request object the portal documents.
  QDBusObjectPath open_file(const QString& parent_window, const QString& title,
                            const QVariantMap& options) {
    QString sender = message().service().mid(1);
    sender.replace('.', '_');
    const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                .arg(sender, options.value("handle_token").toString());
    const nlohmann::json call{
        {"parentWindow", parent_window.toStdString()},
        {"title", title.toStdString()},
        {"currentFolder", options.value("current_folder").toByteArray().toStdString()},
        {"multiple", options.value("multiple").toBool()},
        {"patterns", patterns_of(options.value("filters"))}};
    std::printf("%s\n", call.dump().c_str());
    std::fflush(stdout);
    // The choice comes a moment later, as from a person.
    QTimer::singleShot(200, this, [request, chosen = m_chosen] {
      QDBusMessage response =
          QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
      QVariantMap results;
      results.insert("uris", QStringList{QUrl::fromLocalFile(chosen).toString()});
      response << uint(0) << results;
      QDBusConnection::sessionBus().send(response);
    });
    return QDBusObjectPath(request);
  }

  void set_color_scheme(uint value) {
    m_color_scheme = value;
    QDBusMessage changed =
        QDBusMessage::createSignal(kPath, "org.freedesktop.portal.Settings", "SettingChanged");
    changed << QString("org.freedesktop.appearance") << QString("color-scheme")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
    QDBusConnection::sessionBus().send(changed);
  }

 private:
  uint m_color_scheme;
  QString m_chosen;
};

class SettingsAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  explicit SettingsAdaptor(Portal* portal) : QDBusAbstractAdaptor(portal), m_portal(portal) {}

 public Q_SLOTS:
  QDBusVariant Read(const QString& name_space, const QString& key) {
    const std::optional<QDBusVariant> value = m_portal->read(name_space, key);
    if (!value) {
      m_portal->sendErrorReply("org.freedesktop.portal.Error.NotFound",
                               "Requested setting not found");
    }
    return value.value_or(QDBusVariant());
  }

 private:
  Portal* m_portal;
};

class FileChooserAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

 public:
  explicit FileChooserAdaptor(Portal* portal) : QDBusAbstractAdaptor(portal), m_portal(portal) {}

 public Q_SLOTS:
  QDBusObjectPath OpenFile(const QString& parent_window, const QString& title,
                           const QVariantMap& options) {
    return m_portal->open_file(parent_window, title, options);
  }

 private:
  Portal* m_portal;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 4 || args[0] != "--color-scheme" || args[2] != "--choose") {
    std::fputs("usage: vantu-e2e-fake-portal --color-scheme N --choose PATH\n", stderr);
    return 2;
  }
  Portal portal(args[1].toUInt(), args[3]);
  new SettingsAdaptor(&portal);
  new FileChooserAdaptor(&portal);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(kPath, &portal) ||
      !bus.registerService("org.freedesktop.portal.Desktop")) {
    std::fputs("cannot take the portal's name on the session bus\n", stderr);
    return 1;
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QTextStream lines(stdin);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    const QString line = lines.readLine();
    if (line.isNull()) {
      QCoreApplication::quit();
      return;
    }
    if (line.startsWith("color-scheme ")) portal.set_color_scheme(line.mid(13).toUInt());
  });
  std::puts("ready");
  std::fflush(stdout);
  return app.exec();
}

#include "fake_portal.moc"
