// One running Vantu per user: the first start holds a lock file and listens on a local socket
// beside it (both in $XDG_RUNTIME_DIR, else the temporary directory); a later start finds the lock
// taken, hands the running one its request over the socket ("open": the main window, "capture":
// a capture), and ends.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

namespace vantu::app {

class SingleInstance {
 public:
  // `on_request` runs on the GUI thread of the running instance for every later start, with the
  // request that start sent.
  explicit SingleInstance(std::function<void(const QString& request)> on_request);
  ~SingleInstance();

  // Whether this process is the one that runs: it takes the lock and starts listening. Otherwise
  // it hands `request` (one word) to the running one and gives false; when that one cannot be
  // reached, throws Error.
  bool claim(const QString& request);

 private:
  std::function<void(const QString&)> m_on_request;
  std::unique_ptr<QLockFile> m_lock;
  std::unique_ptr<QLocalServer> m_server;
};

}  // namespace vantu::app
