// One HTTP/1.1 exchange with a server on a Unix socket: the request is sent with
// "Connection: close" and the reply read to its end. Only what the warm runner needs of its
// llama-server: a JSON body out, the status and the body back.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <stop_token>

namespace vantu::llm {

struct HttpReply {
  enum class End {
    Answered,  // the server answered; status and body hold its reply
    Failed,    // no connection, or the connection broke before a whole reply; failure says why
    TimedOut,  // the deadline passed first
    Stopped,   // the stop was requested first
  };
  End end = End::Failed;
  int status = 0;
  QByteArray body;
  QString failure;
};

// Sends `method` `target` (with `body` as JSON when it is not empty) to the server listening on
// `socket_path` and waits for the whole reply, at most until `deadline`. Plain and chunked bodies
// are read; a reply over 64 MB counts as broken. Never throws; blocks the calling thread;
// thread-safe.
HttpReply http_over_unix_socket(const QString& socket_path, const char* method,
                                const QByteArray& target, const QByteArray& body,
                                std::chrono::steady_clock::time_point deadline,
                                const std::stop_token& stop = {});

}  // namespace vantu::llm
