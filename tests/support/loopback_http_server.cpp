/*
 * Accepts loopback connections one at a time and lets a caller's handler write the raw answer to
 * each request. The constructor opens the socket and then starts a thread in serve(), which hands
 * each connection to serve_connection(); that reads up to the blank line, records the parsed
 * request and calls the handler with an HttpConnection. The recorded requests are shared with
 * other threads and guarded by the mutex. A slow handler holds up later connections and also the
 * destructor, which joins the thread.
 */
#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <system_error>
#include <thread>

namespace vantu::llm::testing {
namespace {

bool same_text_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b,
                            [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Splits the text before the blank line into the request line and its headers.
HttpRequest parse_head(std::string_view head) {
  HttpRequest request;
  bool first = true;
  while (!head.empty()) {
    const auto end = head.find("\r\n");
    const std::string_view line = head.substr(0, end);
    // The caller cuts the head off before the final blank line, so the last header has no line
    // ending and this takes whatever is left.
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 2);
    if (first) {
      // "GET /model HTTP/1.1" gives the method "GET" and the target "/model"; the version is
      // dropped.
      const auto space = line.find(' ');
      request.method = std::string(line.substr(0, space));
      const std::string_view rest = line.substr(space + 1);
      request.target = std::string(rest.substr(0, rest.find(' ')));
      first = false;
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      // Only the first colon separates, so a value may contain more of them. Lines without a colon
      // are skipped.
      request.headers.emplace_back(std::string(line.substr(0, colon)),
                                   std::string(trim(line.substr(colon + 1))));
    }
  }
  return request;
}

}  // namespace

// When a header is repeated, the first one wins.
std::optional<std::string> HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_text_ignoring_case(key, name)) return value;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> HttpRequest::range_start() const {
  const auto range = header("Range");
  // "bytes=100-" gives 100. A closed range such as "bytes=0-99" or a suffix such as "bytes=-5"
  // does not end in a dash and counts as no range.
  if (!range || !range->starts_with("bytes=") || !range->ends_with("-")) return std::nullopt;
  std::uint64_t start = 0;
  const char* first = range->data() + 6;
  const char* last = range->data() + range->size() - 1;
  const auto [end, error] = std::from_chars(first, last, start);
  // Refuses "bytes=-", which has no digits, numbers too large for 64 bits, and text left over
  // before the final dash.
  if (error != std::errc() || end != last) return std::nullopt;
  return start;
}

bool HttpConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // May accept only part of the bytes, hence the loop. Without MSG_NOSIGNAL, writing to a client
    // that has closed would raise SIGPIPE and by default end the whole test program.
    const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool HttpConnection::send_file(int file_fd, off_t offset, std::uint64_t count) {
  while (count > 0) {
    // sendfile advances the local `offset`, so the descriptor's own file position stays put. It
    // returns 0 at the end of the file, so asking for more bytes than the file holds gives false
    // instead of looping forever.
    const ssize_t sent = ::sendfile(m_fd, file_fd, &offset, count);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    count -= static_cast<std::uint64_t>(sent);
  }
  return true;
}

void HttpConnection::wait_until_received() {
  for (;;) {
    tcp_info info{};
    socklen_t size = sizeof info;
    int unacknowledged = 0;
    // SIOCOUTQ counts bytes not yet acknowledged, including those not yet sent. A failed query or
    // a connection that is no longer established also ends the wait; there is no time limit
    // otherwise.
    if (::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        info.tcpi_state != TCP_ESTABLISHED || ::ioctl(m_fd, SIOCOUTQ, &unacknowledged) != 0 ||
        unacknowledged == 0) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::string response_head(int status, std::string_view reason, std::uint64_t content_length,
                          std::string_view extra_headers) {
  // Each extra header must bring its own line ending, as in "Accept-Ranges: bytes\r\n". The length
  // is only announced, so a handler can send fewer bytes to imitate a broken download.
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
         "\r\nContent-Length: " + std::to_string(content_length) + "\r\nConnection: close\r\n" +
         std::string(extra_headers) + "\r\n";
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
  m_listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen_fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still zero here, which makes bind() pick a free one; getsockname() then writes the
  // chosen port back into `address`.
  if (::bind(m_listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listen_fd, 16) != 0 ||
      ::getsockname(m_listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Saved first because close() may change errno.
    const int error = errno;
    ::close(m_listen_fd);
    throw std::system_error(error, std::generic_category(), "listen");
  }
  m_port = ntohs(address.sin_port);
  // Started last, once the socket is listening and the port is known.
  m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // Shutting the listening socket down makes the blocked accept() return.
  ::shutdown(m_listen_fd, SHUT_RDWR);
  // Joined before the close, so the thread never calls accept on a descriptor number that has been
  // reused.
  m_thread.join();
  ::close(m_listen_fd);
}

std::string LoopbackHttpServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<HttpRequest> LoopbackHttpServer::requests() const {
  const std::lock_guard lock(m_mutex);
  return m_requests;
}

void LoopbackHttpServer::serve() {
  for (;;) {
    const int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // An interrupted call or a client that gave up early is no reason to stop. Other errors,
      // including the one caused by the shutdown, end the thread.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    serve_connection(fd);
    ::close(fd);
  }
}

void LoopbackHttpServer::serve_connection(int fd) {
  std::string received;
  char buffer[4096];
  std::size_t head_end;
  // Searches everything received so far, so a blank line split between two reads is still found.
  while ((head_end = received.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
    if (count < 0 && errno == EINTR) continue;
    // A client that leaves before finishing its head is neither recorded nor passed to the
    // handler.
    if (count <= 0) return;
    received.append(buffer, static_cast<std::size_t>(count));
  }
  const HttpRequest request = parse_head(std::string_view(received).substr(0, head_end));
  {
    // Recorded before the handler runs, so a client that has its answer can already find the
    // request. The lock ends with this block, leaving requests() usable while a handler is busy.
    const std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
  }
  HttpConnection connection(fd);
  m_handler(request, connection);
}

}  // namespace vantu::llm::testing
