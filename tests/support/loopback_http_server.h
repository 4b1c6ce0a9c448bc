// A tiny HTTP/1.1 server on 127.0.0.1 for the download's tests and benchmark. Each test decides
// how every request is answered (any status, a range honoured or ignored, a body broken off
// mid-way) and can look at the requests afterwards. Not part of the application.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantu::llm::testing {

struct HttpRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of a header (name compared without case), if the request carries it.
  std::optional<std::string> header(std::string_view name) const;
  // The start of an open-ended "bytes=N-" range, if the request asks for one.
  std::optional<std::uint64_t> range_start() const;
};

// The client end of one connection, as seen by a request handler.
class HttpConnection {
 public:
  explicit HttpConnection(int fd) : m_fd(fd) {}
  // Writes all of the bytes; false when the client has gone.
  bool send(std::string_view bytes);
  // Writes `count` bytes of an open file from `offset` without copying them through user space.
  bool send_file(int file_fd, off_t offset, std::uint64_t count);
  // Waits until the client has acknowledged every byte sent, so that closing the connection next
  // breaks off a body the client is already reading (instead of one still queued in this end).
  void wait_until_received();

 private:
  int m_fd;
};

// The status line and headers of an answer with a Content-Length, ending with the blank line.
std::string response_head(int status, std::string_view reason, std::uint64_t content_length,
                          std::string_view extra_headers = {});

class LoopbackHttpServer {
 public:
  // Answers one request; the connection is closed when it returns.
  using Handler = std::function<void(const HttpRequest&, HttpConnection&)>;

  // Listens on a free port of 127.0.0.1 and serves connections one after another on a thread of
  // its own. Throws std::system_error when the socket cannot be set up.
  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::string url(std::string_view path) const;
  // Every request received so far, in order.
  std::vector<HttpRequest> requests() const;

 private:
  void serve();
  void serve_connection(int fd);

  Handler m_handler;
  int m_listen_fd = -1;
  std::uint16_t m_port = 0;
  mutable std::mutex m_mutex;
  std::vector<HttpRequest> m_requests;
  std::thread m_thread;
};

}  // namespace vantu::llm::testing
