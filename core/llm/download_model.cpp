#include "core/llm/download_model.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "core/base/errors.h"
#include "core/base/files.h"
#include "core/base/paths.h"
#include "core/llm/http_status_text.h"
#include "core/llm/sha256_file.h"

namespace vantu::llm {
namespace {

constexpr int kAttempts = 3;
// A progress event follows only once more than this many new bytes have arrived: about 1,250
// events for the whole model, few enough for every window to follow.
constexpr std::uint64_t kProgressStep = 2'000'000;
// The network layer keeps at most this much of the body in memory before it is written out; the
// rest waits in the socket, so a slow disk slows the transfer instead of filling memory.
constexpr qint64 kReadBufferSize = 4 << 20;
// What one read from the network layer hands to the disk. Small enough to stay in the processor's
// cache between the two copies (network buffer to piece, piece to page cache): with 1 MiB pieces
// the transfer took twice as long.
constexpr std::size_t kPieceSize = 64 << 10;

constexpr char kNoChecksum[] =
    "This build has no model checksum, so the model cannot be verified. Update Vantu.";
constexpr char kFileSourceRefused[] =
    "file:// model sources are only allowed in development builds";
constexpr char kUnreachable[] = "Could not reach the model download: ";
constexpr char kNotAUrl[] = "The model source is not a URL: ";
constexpr char kAnswered[] = "The model download answered ";
constexpr char kInterrupted[] = "The model download was interrupted: ";
constexpr char kDamaged[] = "The download arrived damaged, so it was deleted. Try again.";
constexpr char kStopped[] = "The model download was stopped.";

[[noreturn]] void throw_stopped() { throw Error(kStopped, kDownloadStoppedCode); }

QByteArray local_path(const QString& path) { return QFile::encodeName(path); }

void report(const DownloadOptions& options, std::uint64_t received, const char* phase) {
  if (options.on_progress) options.on_progress(Progress{received, options.manifest.size, phase});
}

// VANTU_MODEL_URL when it is set and valid UTF-8, otherwise the manifest's url.
QString download_source(const Manifest& m) {
  if (qEnvironmentVariableIsSet("VANTU_MODEL_URL")) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString value = decoder(qgetenv("VANTU_MODEL_URL"));
    if (!decoder.hasError()) return value;
  }
  return QString::fromStdString(m.url);
}

// The size of the partial file, or 0 when it cannot be read (most often: there is none yet).
std::uint64_t resume_point(const QString& partial) {
  std::error_code error;
  const auto size = std::filesystem::file_size(local_path(partial).constData(), error);
  return error ? 0 : size;
}

// An exclusive lock on a file beside the partial file. The kernel drops it when the process ends
// however it ends, so a crashed download never blocks the next one. The lock file itself stays:
// removing it would let two downloads lock two different files of the same name.
class DownloadLock {
 public:
  explicit DownloadLock(const QString& path) {
    m_fd = ::open(local_path(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) throw Error(files::os_error_text(errno));
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(m_fd);
      throw Error(error == EWOULDBLOCK ? std::string(kDownloadRunning)
                                       : files::os_error_text(error));
    }
  }
  ~DownloadLock() { ::close(m_fd); }
  DownloadLock(const DownloadLock&) = delete;
  DownloadLock& operator=(const DownloadLock&) = delete;

 private:
  int m_fd = -1;
};

// One attempt to bring the partial file to completion. The answer's status decides whether the
// server continues the file (206: append) or sends all of it (other 2xx: start over); the body is
// written piece by piece as it arrives.
class Attempt {
 public:
  Attempt(const DownloadOptions& options, const QString& partial)
      : m_options(options), m_partial(partial) {}
  ~Attempt() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Attempt(const Attempt&) = delete;
  Attempt& operator=(const Attempt&) = delete;

  // Returns when the whole body is on disk. Throws Error with the attempt's failure.
  void run() {
    const QString source = download_source(m_options.manifest);
    if (source.size() >= 7 && source.startsWith("file://")) throw Error(kFileSourceRefused);
    // The network layer would also read local files under other spellings (FILE://, file:/),
    // Qt resources and data: addresses; the model only ever comes from an HTTP server.
    const QUrl url(source, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
      throw Error(kNotAUrl +
                  ("\"" + source + "\". Use an http:// or https:// address.").toStdString());
    }
    if (url.scheme() != "http" && url.scheme() != "https") {
      throw Error(kUnreachable + ("Protocol \"" + url.scheme() + "\" is unknown").toStdString());
    }
    m_resume = resume_point(m_partial);

    QNetworkAccessManager network;
    QNetworkRequest request(url);
    if (m_resume > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(m_resume) + "-");
    // A range counts the bytes of the file as stored; with a compressed answer a resumed file
    // would be stitched together from two different byte streams.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = network.get(request);
    m_reply->setReadBufferSize(kReadBufferSize);

    QEventLoop loop;
    QObject::connect(m_reply, &QNetworkReply::readyRead, &loop, [this] { on_ready_read(); });
    QObject::connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    const std::stop_callback on_stop(m_options.stop, [this, &loop] {
      QMetaObject::invokeMethod(
          &loop,
          [this] {
            m_stopped = true;
            m_reply->abort();
          },
          Qt::QueuedConnection);
    });
    if (!m_reply->isFinished()) loop.exec();
    finish();
  }

 private:
  void on_ready_read() {
    if (m_failure || m_stopped) return;
    if (!m_body_started && !begin_body()) return;
    write_available();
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

  // Judges the status and opens the partial file accordingly. False with m_failure set when the
  // answer is not the file or the file cannot be opened; the transfer is then ended, except after
  // an error status: that reply ends by itself with an error of its own, and an abort on top of it
  // races that error in the network layer, which then warns of an error set twice.
  bool begin_body() {
    m_body_started = true;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
      m_failure = kUnreachable + m_reply->errorString().toStdString();
      abort_later();
      return false;
    }
    const int code = status.toInt();
    if (code < 200 || code > 299) {
      m_failure = kAnswered + http_status_text(code);
      return false;
    }
    const bool continued = code == 206;
    m_counter = continued ? m_resume : 0;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) m_announced = length.toULongLong();
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (continued ? O_APPEND : O_TRUNC);
    m_fd = ::open(local_path(m_partial).constData(), flags, 0666);
    if (m_fd < 0) {
      m_failure = files::os_error_text(errno);
      abort_later();
      return false;
    }
    return true;
  }

  void write_available() {
    while (!m_failure) {
      const qint64 count = m_reply->read(m_piece.data(), static_cast<qint64>(m_piece.size()));
      if (count <= 0) return;
      if (!files::write_all(m_fd, m_piece.data(), static_cast<std::size_t>(count))) {
        m_failure = files::os_error_text(errno);
        abort_later();
        return;
      }
      m_counter += static_cast<std::uint64_t>(count);
      m_body_bytes += static_cast<std::uint64_t>(count);
      if (m_counter - m_last_reported > kProgressStep) {
        report(m_options, m_counter, "downloading");
        m_last_reported = m_counter;
      }
    }
  }

  void finish() {
    // A stop asked for while the last pieces arrived may not have reached the loop yet.
    if (m_stopped || m_options.stop.stop_requested()) throw_stopped();
    if (!m_failure && !m_body_started) begin_body();
    // What arrived before a failure is kept: the next attempt resumes after it.
    if (!m_failure) write_available();
    if (!m_failure && m_reply->error() != QNetworkReply::NoError) {
      m_failure = kInterrupted + m_reply->errorString().toStdString();
    }
    // The network layer does not always notice a connection that closes before the announced
    // length has arrived, and reports such a body as complete. Taken for complete, it would fail
    // the digest and the partial file would be deleted instead of resumed.
    if (!m_failure && m_announced && m_body_bytes < *m_announced) {
      m_failure = std::string(kInterrupted) + "Connection closed";
    }
    if (m_failure) throw Error(*m_failure);
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) throw Error(files::os_error_text(errno));
  }

  const DownloadOptions& m_options;
  const QString m_partial;
  std::uint64_t m_resume = 0;
  QNetworkReply* m_reply = nullptr;  // owned by the network access manager of run()
  bool m_body_started = false;
  bool m_stopped = false;
  std::optional<std::string> m_failure;
  int m_fd = -1;
  std::optional<std::uint64_t> m_announced;  // the body length the server announced
  std::uint64_t m_body_bytes = 0;            // what this attempt received of the body
  std::uint64_t m_counter = 0;
  std::uint64_t m_last_reported = 0;
  std::vector<char> m_piece = std::vector<char>(kPieceSize);
};

void wait_before_retry(const DownloadOptions& options, std::chrono::seconds delay) {
  if (options.wait) {
    options.wait(delay);
  } else {
    std::mutex mutex;
    std::condition_variable_any never_notified;
    std::unique_lock lock(mutex);
    never_notified.wait_for(lock, options.stop, delay, [] { return false; });
  }
  if (options.stop.stop_requested()) throw_stopped();
}

}  // namespace

json::Json to_json(const Progress& progress) {
  json::Json out;
  out["received"] = progress.received;
  out["total"] = progress.total;
  out["phase"] = progress.phase;
  return out;
}

ModelStatus download_model(const DownloadOptions& options) {
  const Manifest& m = options.manifest;
  if (m.sha256.size() != 64) throw Error(kNoChecksum);
  const QString dir = model_dir();
  paths::make_dirs(dir);
  const QString partial = partial_path(dir, m);
  const DownloadLock lock(partial + ".lock");

  std::optional<std::string> last_error;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (options.stop.stop_requested()) throw_stopped();
    try {
      Attempt(options, partial).run();
      last_error.reset();
      break;
    } catch (const Error& error) {
      if (error.code() == kDownloadStoppedCode) throw;
      last_error = error.message();
    }
    const std::chrono::seconds wait(1 << attempt);
    if (options.on_attempt_failed) {
      options.on_attempt_failed({attempt + 1, kAttempts, *last_error, wait});
    }
    wait_before_retry(options, wait);
  }
  if (last_error) throw Error(*last_error);

  report(options, m.size, "verifying");
  if (sha256_file(partial) != m.sha256) {
    ::unlink(local_path(partial).constData());
    throw Error(kDamaged);
  }
  if (::rename(local_path(partial).constData(), local_path(model_path(dir, m)).constData()) != 0) {
    throw Error(files::os_error_text(errno));
  }
  files::write_file(verified_marker(dir, m), QByteArray::fromStdString(m.sha256), 0666);
  report(options, m.size, "ready");
  return model_status(m);
}

}  // namespace vantu::llm
