// One running Vantu per user: the first start holds a lock file and listens on a local socket
// beside it (both in $XDG_RUNTIME_DIR, else the temporary directory); a later start finds the lock
// taken, asks the running one over the socket to open its main window, and ends.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

namespace vantu::app {

class SingleInstance {
 public:
  // `on_request` runs on the GUI thread of the running instance for every later start.
  explicit SingleInstance(std::function<void()> on_request);
  ~SingleInstance();

  // Whether this process is the one that runs: it takes the lock and starts listening. Otherwise
  // it tells the running one and gives false; when that one cannot be reached, throws Error.
  bool claim();

 private:
  std::function<void()> m_on_request;
  std::unique_ptr<QLockFile> m_lock;
  std::unique_ptr<QLocalServer> m_server;
};

}  // namespace vantu::app
