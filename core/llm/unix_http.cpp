/*
 * Sends one HTTP/1.1 request over a Unix domain socket and reads until the server closes the
 * connection, which the request asks it to do. The socket does not block: a loop of short polls
 * comes before each send and receive, and there the deadline and the stop token take effect. The
 * reply is gathered whole and only then taken apart into status and body. Each call opens and
 * closes its own socket.
 */
#include "core/llm/unix_http.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QList>

namespace vantu::llm {
namespace {

// The longest one poll sleeps, in milliseconds, before the stop token and the deadline are looked
// at again.
constexpr int kPollMs = 25;
// 67,108,864 bytes, counted over the raw reply, so the head and the chunk framing use it up too.
constexpr qsizetype kReplyLimit = 64 << 20;

class Socket {
 public:
  Socket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
  ~Socket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // A copy would close the same descriptor a second time.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

// Reads errno, so it must run before another call can change it.
QString system_text() { return QString::fromLocal8Bit(::strerror(errno)); }

// Waits until the socket is ready for `events`; the reply's end when the wait must give up.
std::optional<HttpReply::End> wait_for(int fd, short events,
                                       std::chrono::steady_clock::time_point deadline,
                                       const std::stop_token& stop) {
  for (;;) {
    // Both checks come before the first poll, so a stop or a deadline already past ends the wait
    // even when the socket is ready.
    if (stop.stop_requested()) return HttpReply::End::Stopped;
    if (std::chrono::steady_clock::now() >= deadline) return HttpReply::End::TimedOut;
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, kPollMs);
    // Hang-ups and errors also count as ready; the send or receive that follows brings them to
    // light.
    if (ready > 0) return std::nullopt;
    if (ready < 0 && errno != EINTR) return HttpReply::End::Failed;
  }
}

// The body of a chunked reply, or nothing when the chunks are cut short or malformed.
std::optional<QByteArray> unchunk(const QByteArray& raw) {
  QByteArray body;
  qsizetype at = 0;
  for (;;) {
    const qsizetype line_end = raw.indexOf("\r\n", at);
    if (line_end < 0) return std::nullopt;
    bool ok = false;
    // The size is hexadecimal and may carry an extension after a semicolon: "1a;x=1" gives 26.
    const qsizetype size =
        raw.mid(at, line_end - at).split(';').front().trimmed().toLongLong(&ok, 16);
    if (!ok || size < 0) return std::nullopt;
    at = line_end + 2;
    if (size == 0) return body;
    // The data and its closing CRLF must both be there: "5\r\nhello\r\n" has at 3 and size 5, so
    // 10 bytes are needed.
    if (raw.size() < at + size + 2) return std::nullopt;
    body.append(raw.mid(at, size));
    at += size + 2;
  }
}

// The status and body of a whole reply; a failure when the reply is not a whole HTTP reply.
HttpReply parse_reply(const QByteArray& raw) {
  HttpReply reply;
  const qsizetype head_end = raw.indexOf("\r\n\r\n");
  if (head_end < 0 || !raw.startsWith("HTTP/1.")) {
    reply.failure = QStringLiteral("the server's reply was cut short");
    return reply;
  }
  const QList<QByteArray> head = raw.left(head_end).split('\n');
  const QList<QByteArray> status_line = head.front().split(' ');
  bool ok = false;
  reply.status = status_line.size() >= 2 ? status_line[1].toInt(&ok) : 0;
  bool chunked = false;
  std::optional<qsizetype> length;
  for (qsizetype i = 1; i < head.size(); ++i) {
    const QByteArray line = head[i].trimmed().toLower();
    if (line.startsWith("transfer-encoding:") && line.contains("chunked")) chunked = true;
    if (line.startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
  }
  const QByteArray rest = raw.mid(head_end + 4);
  std::optional<QByteArray> body;
  // Chunked framing wins over a Content-Length, as HTTP requires.
  if (chunked) {
    body = unchunk(rest);
  } else if (length) {
    // A body shorter than promised stays unset and is reported below as cut short; bytes beyond
    // the length are dropped.
    if (rest.size() >= *length) body = rest.left(*length);
  } else {
    body = rest;
  }
  if (!ok || !body) {
    reply.failure = QStringLiteral("the server's reply was cut short");
    return reply;
  }
  reply.end = HttpReply::End::Answered;
  reply.body = *body;
  return reply;
}

}  // namespace

HttpReply http_over_unix_socket(const QString& socket_path, const char* method,
                                const QByteArray& target, const QByteArray& body,
                                std::chrono::steady_clock::time_point deadline,
                                const std::stop_token& stop) {
  HttpReply failed;
  const auto fail = [&](HttpReply::End end, QString why) {
    failed.end = end;
    failed.failure = std::move(why);
    return failed;
  };
  const QByteArray path = QFile::encodeName(socket_path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An equal length is refused too, because the path's terminating zero needs the last byte.
  if (path.size() >= qsizetype(sizeof(address.sun_path))) {
    return fail(HttpReply::End::Failed, QStringLiteral("the socket's path is too long"));
  }
  ::memcpy(address.sun_path, path.constData(), path.size());
  const Socket socket;
  if (socket.fd() < 0) return fail(HttpReply::End::Failed, system_text());
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
      errno != EINPROGRESS) {
    return fail(HttpReply::End::Failed, system_text());
  }

  QByteArray request =
      QByteArray(method) + ' ' + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n";
  if (!body.isEmpty()) {
    request +=
        "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\n";
  }
  request += "\r\n" + body;
  // One send may take only part of the request, so the next starts at the first unsent byte.
  for (qsizetype sent = 0; sent < request.size();) {
    if (const auto end = wait_for(socket.fd(), POLLOUT, deadline, stop)) {
      return fail(*end, QStringLiteral("the server took no request"));
    }
    // With MSG_NOSIGNAL a server that has gone away gives an error here instead of a SIGPIPE that
    // could end the process.
    const ssize_t n =
        ::send(socket.fd(), request.constData() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR)
      return fail(HttpReply::End::Failed, system_text());
    if (n > 0) sent += n;
  }

  QByteArray raw;
  char buffer[64 << 10];
  for (;;) {
    if (const auto end = wait_for(socket.fd(), POLLIN, deadline, stop)) {
      return fail(*end, QStringLiteral("the server did not answer"));
    }
    const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
    // Zero bytes mean the server closed its side, the one way out of this loop that leads to
    // parsing.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return fail(HttpReply::End::Failed, system_text());
    }
    raw.append(buffer, n);
    if (raw.size() > kReplyLimit) {
      return fail(HttpReply::End::Failed, QStringLiteral("the server's reply passed 64 MB"));
    }
  }
  return parse_reply(raw);
}

}  // namespace vantu::llm
