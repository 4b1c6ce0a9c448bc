#include "core/llm/download_model.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QStringDecoder>
#include <QUrl>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/base/errors.h"
#include "core/base/files.h"
#include "core/base/paths.h"
#include "core/llm/http_get.h"
#include "core/llm/http_status_text.h"
#include "core/llm/sha256_file.h"

namespace vantu::llm {
namespace {

constexpr int kAttempts = 3;
// A progress event follows only once more than this many new bytes have arrived: about 1,250
// events for the whole model, few enough for every window to follow.
constexpr std::uint64_t kProgressStep = 2'000'000;

constexpr char kNoChecksum[] =
    "This build has no model checksum, so the model cannot be verified. Update Vantu.";
constexpr char kFileSourceRefused[] =
    "file:// model sources are only allowed in development builds";
constexpr char kUnreachable[] = "Could not reach the model download: ";
constexpr char kNotAUrl[] = "The model source is not a URL: ";
constexpr char kAnswered[] = "The model download answered ";
constexpr char kInterrupted[] = "The model download was interrupted: ";
constexpr char kDamaged[] = "The download arrived damaged, so it was deleted. Try again.";

[[noreturn]] void throw_stopped() { throw StoppedError(kDownloadStoppedMessage); }

QByteArray local_path(const QString& path) { return QFile::encodeName(path); }

void report(const DownloadOptions& options, std::uint64_t received, const char* phase) {
  if (options.on_progress) options.on_progress(Progress{received, options.manifest.size, phase});
}

// VANTU_MODEL_URL when it is set and valid UTF-8, otherwise the manifest's url.
QString download_source(const Manifest& m) {
  if (qEnvironmentVariableIsSet("VANTU_MODEL_URL")) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString value = decoder(qgetenv("VANTU_MODEL_URL"));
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
class Attempt : public HttpReceiver {
 public:
  Attempt(const DownloadOptions& options, const QString& partial)
      : m_options(options), m_partial(partial) {}
  ~Attempt() override {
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
    const HttpEnd end = http_get(url, m_resume, *this, m_options.stop);
    if (end.stopped) throw_stopped();
    // What arrived before a failure is kept: the next attempt resumes after it.
    if (!m_failure && !end.error.empty()) m_failure = kInterrupted + end.error;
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

 private:
  // Judges the status and opens the partial file accordingly; false with m_failure set when the
  // answer is not the file or the file cannot be opened.
  bool begin(const HttpHead& head) override {
    if (!head.status) {
      m_failure = kUnreachable + head.error;
      return false;
    }
    const int code = *head.status;
    if (code < 200 || code > 299) {
      m_failure = kAnswered + http_status_text(code);
      return false;
    }
    const bool continued = code == 206;
    m_counter = continued ? m_resume : 0;
    m_announced = head.length;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (continued ? O_APPEND : O_TRUNC);
    m_fd = ::open(local_path(m_partial).constData(), flags, 0666);
    if (m_fd < 0) {
      m_failure = files::os_error_text(errno);
      return false;
    }
    return true;
  }

  bool write(const char* data, std::size_t size) override {
    if (!files::write_all(m_fd, data, size)) {
      m_failure = files::os_error_text(errno);
      return false;
    }
    m_counter += size;
    m_body_bytes += size;
    if (m_counter - m_last_reported > kProgressStep) {
      report(m_options, m_counter, "downloading");
      m_last_reported = m_counter;
    }
    return true;
  }

  const DownloadOptions& m_options;
  const QString m_partial;
  std::uint64_t m_resume = 0;
  std::optional<std::string> m_failure;
  int m_fd = -1;
  std::optional<std::uint64_t> m_announced;  // the body length the server announced
  std::uint64_t m_body_bytes = 0;            // what this attempt received of the body
  std::uint64_t m_counter = 0;
  std::uint64_t m_last_reported = 0;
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
    } catch (const StoppedError&) {
      throw;
    } catch (const Error& error) {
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
