/*
 * Carries a portal call from sending to its single answer. send() creates an object that nothing
 * else owns, starts its timer and issues the call without blocking. The Response signal, an error
 * reply and the timer each build a PortalAnswer and hand it to finish(), where the first to arrive
 * wins and the others find nothing left to do.
 */
#include "app/platform/portal_request.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <atomic>

namespace vantu::app {
namespace {

constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
// Qt D-Bus looks a slot up by its normalised signature, which has no blanks.
constexpr char kResponseSlot[] = "1on_response(QDBusMessage)";

}  // namespace

QString next_portal_token() {
  // The counter is raised before use, so the first token is vantu1; being atomic, it gives
  // concurrent callers different tokens.
  static std::atomic<unsigned> counter{0};
  return QStringLiteral("vantu%1").arg(++counter);
}

QString portal_request_path(const QString& unique_name, const QString& token) {
  // The leading colon goes and dots become underscores: ":1.42" with token "vantu3" ends in
  // request/1_42/vantu3.
  QString sender = unique_name.startsWith(':') ? unique_name.mid(1) : unique_name;
  sender.replace('.', '_');
  return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

PortalRequest::PortalRequest(const QDBusConnection& bus, std::function<void(PortalAnswer)> done)
    : m_bus(bus), m_done(std::move(done)) {
  m_patience.setSingleShot(true);
  connect(&m_patience, &QTimer::timeout, this, [this] {
    PortalAnswer answer;
    answer.timed_out = true;
    finish(std::move(answer));
  });
}

void PortalRequest::send(const QDBusConnection& bus, const QDBusMessage& call, const QString& token,
                         std::chrono::milliseconds patience,
                         std::function<void(PortalAnswer)> done) {
  auto* request = new PortalRequest(bus, std::move(done));
  request->listen(portal_request_path(bus.baseService(), token));
  request->m_patience.start(patience);
  // The watcher is a child of the request, so it cannot outlive the object its callback uses.
  auto* watcher = new QDBusPendingCallWatcher(request->m_bus.asyncCall(call), request);
  connect(watcher, &QDBusPendingCallWatcher::finished, request,
          [request](QDBusPendingCallWatcher* pending) {
            const QDBusPendingReply<QDBusObjectPath> reply = *pending;
            pending->deleteLater();
            if (reply.isError()) {
              PortalAnswer answer;
              answer.error_name = reply.error().name();
              answer.error_message = reply.error().message();
              request->finish(std::move(answer));
              return;
            }
            // Portals older than the documented path answer on a path of their own choosing.
            if (reply.value().path() != request->m_path) request->listen(reply.value().path());
          });
}

void PortalRequest::listen(const QString& path) {
  // The path is empty only on the first call; later the old subscription is dropped so that one
  // path at a time is heard.
  if (!m_path.isEmpty()) {
    m_bus.disconnect(kPortalService, m_path, kRequestInterface, QStringLiteral("Response"), this,
                     kResponseSlot);
  }
  m_path = path;
  m_bus.connect(kPortalService, m_path, kRequestInterface, QStringLiteral("Response"), this,
                kResponseSlot);
}

void PortalRequest::on_response(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  PortalAnswer answer;
  // Without a code the answer keeps its default of 2, so an empty Response does not count as
  // success.
  if (!args.isEmpty()) answer.code = args[0].toUInt();
  if (args.size() > 1) answer.results = qdbus_cast<QVariantMap>(args[1]);
  finish(std::move(answer));
}

void PortalRequest::finish(PortalAnswer answer) {
  // An empty m_done marks a finished request, which may still receive a signal before
  // deleteLater() takes effect.
  if (!m_done) return;
  m_patience.stop();
  m_bus.disconnect(kPortalService, m_path, kRequestInterface, QStringLiteral("Response"), this,
                   kResponseSlot);
  // The callback is moved to a local and the member cleared first, so that a finish() reached from
  // inside it returns at once.
  const auto done = std::move(m_done);
  m_done = nullptr;
  deleteLater();
  done(std::move(answer));
}

}  // namespace vantu::app
