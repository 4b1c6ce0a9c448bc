// http_get over Qt Network: the module vantu-net.so.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <vector>

#include "core/llm/http_get.h"

namespace vantu::llm {
namespace {

// The network layer keeps at most this much of the body in memory before it is handed over; the
// rest waits in the socket, so a slow receiver slows the transfer instead of filling memory.
constexpr qint64 kReadBufferSize = 4 << 20;
// What one read from the network layer hands over. Small enough to stay in the processor's cache
// between the two copies (network buffer to piece, piece to page cache): with 1 MiB pieces the
// transfer took twice as long.
constexpr std::size_t kPieceSize = 64 << 10;

bool is_success(int status) { return status >= 200 && status <= 299; }

class Transfer {
 public:
  explicit Transfer(HttpReceiver& receiver) : m_receiver(receiver) {}

  HttpEnd run(const QUrl& url, std::uint64_t from, const std::stop_token& stop) {
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    if (from > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + "-");
    // A range counts the bytes of the file as stored; with a compressed answer a resumed file
    // would be stitched together from two different byte streams.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = network.get(request);
    m_reply->setReadBufferSize(kReadBufferSize);

    QEventLoop loop;
    QObject::connect(m_reply, &QNetworkReply::readyRead, &loop, [this] { on_ready_read(); });
    QObject::connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    const std::stop_callback on_stop(stop, [this, &loop] {
      QMetaObject::invokeMethod(
          &loop,
          [this] {
            m_stopped = true;
            m_reply->abort();
          },
          Qt::QueuedConnection);
    });
    if (!m_reply->isFinished()) loop.exec();
    return finish(stop);
  }

 private:
  void on_ready_read() {
    if (m_declined || m_stopped) return;
    if (!m_begun && !begin()) return;
    hand_over_available();
  }

  // Ends the transfer once the current signal has returned: aborting inside a readyRead handler
  // makes the network layer finish the reply twice ("Internal problem, this method must only be
  // called once"). A reply that has meanwhile taken an error of its own or finished is left to
  // end by itself, for the same reason.
  void abort_later() {
    QMetaObject::invokeMethod(
        m_reply,
        [reply = m_reply] {
          if (!reply->isFinished() && reply->error() == QNetworkReply::NoError) reply->abort();
        },
        Qt::QueuedConnection);
  }

  // Hands the head to the receiver. When it declines, the transfer is ended, except after an
  // error status: that reply ends by itself with an error of its own, and an abort on top of it
  // races that error in the network layer, which then warns of an error set twice.
  bool begin() {
    m_begun = true;
    HttpHead head;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
      head.status = status.toInt();
    } else {
      head.error = m_reply->errorString().toStdString();
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) head.length = length.toULongLong();
    if (m_receiver.begin(head)) return true;
    m_declined = true;
    if (!head.status || is_success(*head.status)) abort_later();
    return false;
  }

  void hand_over_available() {
    while (!m_declined) {
      const qint64 count = m_reply->read(m_piece.data(), static_cast<qint64>(m_piece.size()));
      if (count <= 0) return;
      if (!m_receiver.write(m_piece.data(), static_cast<std::size_t>(count))) {
        m_declined = true;
        abort_later();
      }
    }
  }

  HttpEnd finish(const std::stop_token& stop) {
    HttpEnd end;
    // A stop asked for while the last pieces arrived may not have reached the loop yet.
    end.stopped = m_stopped || stop.stop_requested();
    if (end.stopped) return end;
    if (!m_declined && !m_begun) begin();
    if (!m_declined) hand_over_available();
    if (m_reply->error() != QNetworkReply::NoError) {
      end.error = m_reply->errorString().toStdString();
    }
    return end;
  }

  HttpReceiver& m_receiver;
  QNetworkReply* m_reply = nullptr;  // owned by the network access manager of run()
  bool m_begun = false;
  bool m_declined = false;
  bool m_stopped = false;
  std::vector<char> m_piece = std::vector<char>(kPieceSize);
};

}  // namespace
}  // namespace vantu::llm

extern "C" __attribute__((visibility("default"))) void vantu_http_get(
    const QUrl& url, std::uint64_t from, vantu::llm::HttpReceiver& receiver,
    const std::stop_token& stop, vantu::llm::HttpEnd& end) {
  end = vantu::llm::Transfer(receiver).run(url, from, stop);
}
