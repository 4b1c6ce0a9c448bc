// One running Vantu per user: the first start holds a lock file and listens on a local socket
// beside it (both in $XDG_RUNTIME_DIR, else the temporary directory); a later start finds the lock
// taken, sends the running one its request over the socket (a word on a line: "open" for the main
// window, "capture" or "collect"), and ends.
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
  // word it sent ("open" for anything but "capture" and "collect").
  explicit SingleInstance(std::function<void(const QString& request)> on_request);
  ~SingleInstance();

  // Whether this process is the one that runs: it takes the lock and starts listening. Otherwise
  // it sends the running one `request` and gives false; when that one cannot be reached, throws
  // Error.
  bool claim(const QString& request);

 private:
  std::function<void(const QString& request)> m_on_request;
  std::unique_ptr<QLockFile> m_lock;
  std::unique_ptr<QLocalServer> m_server;
};

}  // namespace vantu::app
