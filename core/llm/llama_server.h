// One llama-server process: the model loaded once with one slot (-np 1), reachable only through a
// Unix socket of mode 0600 in a directory of mode 0700 of its own under the user's runtime
// directory ($XDG_RUNTIME_DIR, the temporary directory when that is unset). Its log goes to a
// file in that directory. The server is killed when this object goes, when the thread that made
// it ends, and when the process dies; its directory goes with this object.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <stop_token>

#include "core/llm/unix_http.h"

namespace vantu::llm {

struct ServerOptions {
  QString program;    // llama-server
  QString model;      // the GGUF file
  int context = 0;    // tokens
  int threads = 0;    // threads of prompt and answer
  QString state_dir;  // where slots are saved and restored from
};

class LlamaServer {
 public:
  // Starts the server and returns at once; the model loads meanwhile. Throws Error with the
  // operating system's text when the directory, the log or the process cannot be made. The server
  // is tied to the calling thread: make it on a thread that lives as long as it should.
  explicit LlamaServer(ServerOptions options);
  // Kills the server, waits for it and removes its directory.
  ~LlamaServer();
  LlamaServer(const LlamaServer&) = delete;
  LlamaServer& operator=(const LlamaServer&) = delete;

  enum class Load { Ready, Ended, TimedOut, Stopped };
  // Waits until the model is loaded and the server answers, the process ends, the deadline passes
  // or the stop is requested.
  Load wait_until_ready(std::chrono::steady_clock::time_point deadline,
                        const std::stop_token& stop) const;

  // One exchange with the server (see http_over_unix_socket).
  HttpReply send(const char* method, const QByteArray& target, const QByteArray& body,
                 std::chrono::steady_clock::time_point deadline,
                 const std::stop_token& stop = {}) const;

  // Whether the process is still running.
  bool running() const;
  // Whether wait_until_ready saw the model loaded.
  bool ready() const { return m_ready; }
  // Why the server failed, from its log (runner_failure_reason), or "it was ended by signal N
  // (NAME)" for a server killed without logging an error.
  QString failure() const;

  const ServerOptions& options() const { return m_options; }
  const QString& socket_path() const { return m_socket; }
  pid_t pid() const { return m_pid; }

 private:
  ServerOptions m_options;
  QString m_dir;
  QString m_socket;
  QString m_log;
  pid_t m_pid = -1;
  mutable int m_status = -1;  // the wait status once the process was reaped
  mutable std::atomic<bool> m_ready{false};
};

// The directory that holds the servers' directories: $XDG_RUNTIME_DIR/app.vantu, or
// <temporary directory>/app.vantu-<uid> when XDG_RUNTIME_DIR is unset. Not created here.
QString server_runtime_dir();

}  // namespace vantu::llm
