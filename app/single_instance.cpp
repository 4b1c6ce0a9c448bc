/*
 * Either becomes the running instance or hands a request to the one that is. claim() tries the
 * lock file first: the winner listens on a socket with the same base path and passes the word it
 * reads to the stored callback, while a loser connects, writes one line and waits for the hang-up.
 * The winner's lock and server move into members, so the role lasts as long as the object.
 */
#include "app/single_instance.h"

#include <unistd.h>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include "core/base/errors.h"
#include "core/base/paths.h"

namespace vantu::app {
namespace {

// A running instance that has just taken the lock needs a moment before it listens.
constexpr int kConnectAttempts = 20;
// Also the pause after a failed attempt: 20 pauses make 5 seconds, and connects that use their
// full wait bring it to about 10.
constexpr int kConnectWaitMs = 250;

// An empty or relative XDG_RUNTIME_DIR gives way to the temporary directory, which users may
// share; the user id at the end keeps their files apart.
QString runtime_base() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString dir =
      !runtime.isEmpty() && QDir::isAbsolutePath(runtime) ? runtime : QDir::tempPath();
  return QDir::cleanPath(dir) + "/" + paths::kAppId + "-" + QString::number(getuid());
}

}  // namespace

SingleInstance::SingleInstance(std::function<void(const QString& request)> on_request)
    : m_on_request(std::move(on_request)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim(const QString& request) {
  const QString base = runtime_base();
  auto lock = std::make_unique<QLockFile>(base + ".lock");
  // A lock left by a process that no longer runs is taken over; a live holder keeps it however
  // long it has held it.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) {
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a crash would make listen() fail. Removing it must come after taking
    // the lock, or it could cut off a live instance.
    QLocalServer::removeServer(base + ".sock");
    if (!server->listen(base + ".sock")) {
      throw Error("cannot listen for later starts: " + server->errorString().toStdString());
    }
    QLocalServer* raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, raw, [raw, this] {
      while (QLocalSocket* socket = raw->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, this] {
          // A line may arrive in pieces; without its newline nothing is consumed, and the next
          // readyRead looks again.
          if (!socket->canReadLine()) return;
          const QString word = QString::fromUtf8(socket->readLine()).trimmed();
          socket->readAll();
          // Hanging up ends the sender's waitForDisconnected(), so it comes before the callback,
          // which may take long.
          socket->disconnectFromServer();
          m_on_request(word == QLatin1String("capture") || word == QLatin1String("collect")
                           ? word
                           : QStringLiteral("open"));
        });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    m_lock = std::move(lock);
    m_server = std::move(server);
    return true;
  }

  QLocalSocket socket;
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    socket.connectToServer(base + ".sock");
    if (socket.waitForConnected(kConnectWaitMs)) {
      socket.write((request + "\n").toUtf8());
      if (socket.waitForBytesWritten(kConnectWaitMs * 4)) {
        socket.waitForDisconnected(kConnectWaitMs * 4);
        return false;
      }
    }
    QThread::msleep(kConnectWaitMs);
  }
  throw Error("Vantu is already running but does not answer: " +
              socket.errorString().toStdString());
}

}  // namespace vantu::app
