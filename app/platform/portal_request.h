// One call to a freedesktop portal method that answers through a Request object: the method
// returns at once with the request's path, and the answer comes later as the request's Response
// signal (a code and results). The signal is subscribed to before the call, on the path the portal
// documents for the caller's name and the call's token, so no answer is missed.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>

namespace vantu::app {

inline constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
inline constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";

// The portal's answer codes: 0 success, 1 cancelled by the person, 2 ended in another way.
inline constexpr uint kPortalSuccess = 0;

// What a request came to.
struct PortalAnswer {
  // The call itself failed (no portal, no such interface): the bus's error name and message.
  std::optional<QString> error_name;
  QString error_message;
  // No answer within the time given.
  bool timed_out = false;
  uint code = 2;
  QVariantMap results;

  bool succeeded() const { return !error_name && !timed_out && code == kPortalSuccess; }
};

// A token for the next request of this process ("vantu" and a counter), as handle_token wants.
QString next_portal_token();

// The path the portal gives the request with `token` from the connection's unique name. Pure.
QString portal_request_path(const QString& unique_name, const QString& token);

class PortalRequest : public QObject {
  Q_OBJECT

 public:
  // Sends `call`, whose options must carry handle_token = `token`, and calls `done` once on the GUI
  // thread with the answer, or with timed_out after `patience`. The request deletes itself after.
  static void send(const QDBusConnection& bus, const QDBusMessage& call, const QString& token,
                   std::chrono::milliseconds patience, std::function<void(PortalAnswer)> done);

 private Q_SLOTS:
  // Response(code, results).
  void on_response(const QDBusMessage& message);

 private:
  PortalRequest(const QDBusConnection& bus, std::function<void(PortalAnswer)> done);
  void listen(const QString& path);
  void finish(PortalAnswer answer);

  QDBusConnection m_bus;
  QString m_path;
  QTimer m_patience;
  std::function<void(PortalAnswer)> m_done;
};

}  // namespace vantu::app
