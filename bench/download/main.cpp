// download_bench: the model download path beside curl, and its digest beside openssl, measured in
// one run on this machine. A file of pseudo-random bytes (1 GiB unless told otherwise) is served
// over loopback by a small HTTP server that sends it with sendfile. Each round fetches it with
// `curl -o` and with download_model (its transfer and its digest-and-install phase timed apart),
// then hashes it with `openssl dgst -sha256`, with sha256_file and, to show why sha256_file uses
// OpenSSL, with QCryptographicHash. Medians over the rounds are printed with their ratios.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/process.h"
#include "core/llm/download_model.h"
#include "core/llm/sha256_file.h"
#include "tests/support/loopback_http_server.h"

namespace {

using namespace vantu;
using Clock = std::chrono::steady_clock;

constexpr double kDownloadTarget = 1.25;
constexpr double kDigestTarget = 1.2;

struct Options {
  QString dir;  // where the files go; empty: the temporary directory if it is on disk and roomy
  std::uint64_t size = 1ull << 30;
  int rounds = 3;
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// Ends the run; the work directory is removed on the way out.
[[noreturn]] void give_up(const std::string& message) { throw Error(message); }

// The temporary directory unless it lives in memory or lacks room for three copies of the file;
// then the directory of this program, which is in the build tree on disk.
QString pick_dir(const Options& options) {
  if (!options.dir.isEmpty()) return options.dir;
  QString tmp = QDir::tempPath();
  struct statfs fs {};
  if (::statfs(QFile::encodeName(tmp).constData(), &fs) == 0 && fs.f_type != TMPFS_MAGIC &&
      std::uint64_t(fs.f_bavail) * std::uint64_t(fs.f_bsize) > 3 * options.size) {
    return tmp;
  }
  return QCoreApplication::applicationDirPath();
}

void write_pseudo_random_file(const QString& path, std::uint64_t size) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) give_up(file.errorString().toStdString());
  std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
  std::uint64_t state = 88172645463325252ull;
  for (std::uint64_t written = 0; written < size;) {
    for (auto& word : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    const auto count = std::min<std::uint64_t>(size - written, block.size() * 8);
    if (file.write(reinterpret_cast<const char*>(block.data()), qint64(count)) != qint64(count)) {
      give_up(file.errorString().toStdString());
    }
    written += count;
  }
}

// Serves the file, continuing it from an open-ended range when asked.
void serve_file(const QString& path, const llm::testing::HttpRequest& request,
                llm::testing::HttpConnection& connection) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  ::fstat(fd, &info);
  const auto size = std::uint64_t(info.st_size);
  const auto start = std::min(request.range_start().value_or(0), size);
  const std::uint64_t length = size - start;
  connection.send(request.range_start()
                      ? llm::testing::response_head(206, "Partial Content", length)
                      : llm::testing::response_head(200, "OK", length));
  connection.send_file(fd, off_t(start), length);
  ::close(fd);
}

double time_curl(const std::string& url, const QString& out) {
  const auto start = Clock::now();
  const auto result = run_process("curl", {"-sS", "-o", out, QString::fromStdString(url)});
  const double elapsed = seconds_since(start);
  if (result.exit_code != 0) give_up("curl failed: " + result.err.toStdString());
  QFile::remove(out);
  return elapsed;
}

struct DownloadTimes {
  double transfer = 0;  // until the "verifying" event
  double install = 0;   // digest, rename and marker
};

DownloadTimes time_download(const llm::Manifest& manifest) {
  llm::DownloadOptions options;
  options.manifest = manifest;
  const auto start = Clock::now();
  Clock::time_point verifying;
  options.on_progress = [&](const llm::Progress& p) {
    if (p.phase == "verifying") verifying = Clock::now();
  };
  const auto status = llm::download_model(options);
  const auto end = Clock::now();
  if (!status.ready()) {
    give_up("the download ended " + std::string(llm::state_name(status.state)));
  }
  const QString dir = llm::model_dir();
  QFile::remove(llm::model_path(dir, manifest));
  QFile::remove(llm::verified_marker(dir, manifest));
  return {std::chrono::duration<double>(verifying - start).count(),
          std::chrono::duration<double>(end - verifying).count()};
}

double time_openssl(const QString& path, const std::string& digest) {
  const auto start = Clock::now();
  const auto result = run_process("openssl", {"dgst", "-sha256", "-r", path});
  const double elapsed = seconds_since(start);
  if (result.exit_code != 0 || !result.out.startsWith(QByteArray::fromStdString(digest))) {
    give_up("openssl dgst failed: " + result.err.toStdString());
  }
  return elapsed;
}

double time_sha256_file(const QString& path, const std::string& digest) {
  const auto start = Clock::now();
  if (llm::sha256_file(path) != digest) give_up("sha256_file disagrees");
  return seconds_since(start);
}

double time_qt_hash(const QString& path, const std::string& digest) {
  const auto start = Clock::now();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) give_up(file.errorString().toStdString());
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QByteArray block(qsizetype(llm::kDigestBlockSize), Qt::Uninitialized);
  for (qint64 count; (count = file.read(block.data(), block.size())) > 0;) {
    hash.addData(QByteArrayView(block.constData(), count));
  }
  if (hash.result().toHex().toStdString() != digest) give_up("QCryptographicHash disagrees");
  return seconds_since(start);
}

Options parse_options(const QStringList& args) {
  Options options;
  for (int i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--dir" && has_value) {
      options.dir = args[++i];
    } else if (args[i] == "--size-mib" && has_value) {
      options.size = args[++i].toULongLong() << 20;
    } else if (args[i] == "--rounds" && has_value) {
      options.rounds = std::max(1, args[++i].toInt());
    } else {
      give_up("usage: download_bench [--dir DIR] [--size-mib N] [--rounds N]");
    }
  }
  if (options.size == 0) give_up("--size-mib must be a positive number");
  return options;
}

void print_row(const char* what, double seconds, double bytes, const char* note = "") {
  std::printf("  %-34s %7.3f s %8.0f MB/s  %s\n", what, seconds, bytes / seconds / 1e6, note);
}

std::string ratio_note(double ratio, double target) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2fx (target <= %.2fx: %s)", ratio, target,
                ratio <= target ? "met" : "MISSED");
  return text;
}

void run(const Options& options) {
  QTemporaryDir work(pick_dir(options) + "/download_bench-XXXXXX");
  if (!work.isValid())
    give_up("cannot create a work directory: " + work.errorString().toStdString());
  qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath("data")));
  qunsetenv("VANTU_MODEL_URL");

  const QString source = work.filePath("served.bin");
  std::printf("writing %llu MiB of pseudo-random bytes to %s\n",
              static_cast<unsigned long long>(options.size >> 20), qPrintable(work.path()));
  std::fflush(stdout);
  write_pseudo_random_file(source, options.size);
  const std::string digest = llm::sha256_file(source);  // also brings the file into the cache

  llm::testing::LoopbackHttpServer server(
      [&](const llm::testing::HttpRequest& request, llm::testing::HttpConnection& connection) {
        serve_file(source, request, connection);
      });
  const std::string url = server.url("/bench-model.gguf");
  const llm::Manifest manifest{.id = "bench",
                               .version = "1",
                               .file = "bench-model.gguf",
                               .url = url,
                               .sha256 = digest,
                               .size = options.size};

  std::vector<double> curl, transfer, install, whole, openssl, ours, qt;
  // Each fetch starts with no dirty pages waiting for the disk, so neither pays for the other's
  // writes.
  const auto fetch_curl = [&] {
    ::sync();
    curl.push_back(time_curl(url, work.filePath("curl.out")));
  };
  const auto fetch_ours = [&] {
    ::sync();
    const auto times = time_download(manifest);
    transfer.push_back(times.transfer);
    install.push_back(times.install);
    whole.push_back(times.transfer + times.install);
  };
  for (int round = 0; round < options.rounds; ++round) {
    // Alternate who goes first, so neither always meets a page cache the other has just filled.
    if (round % 2 == 0) {
      fetch_curl();
      fetch_ours();
    } else {
      fetch_ours();
      fetch_curl();
    }
    openssl.push_back(time_openssl(source, digest));
    ours.push_back(time_sha256_file(source, digest));
    // Several times slower than the rest: once is enough to show the difference.
    if (round == 0) qt.push_back(time_qt_hash(source, digest));
  }

  const double bytes = double(options.size);
  std::printf("\ndownload over loopback, median of %d rounds\n", options.rounds);
  print_row("curl -o", median(curl), bytes);
  print_row("download_model: transfer", median(transfer), bytes,
            ratio_note(median(transfer) / median(curl), kDownloadTarget).c_str());
  print_row("download_model: digest and install", median(install), bytes);
  print_row("download_model: whole call", median(whole), bytes);
  std::printf("\nSHA-256 of the file (in the page cache), median of %d rounds\n", options.rounds);
  print_row("openssl dgst -sha256", median(openssl), bytes);
  print_row("sha256_file (OpenSSL EVP)", median(ours), bytes,
            ratio_note(median(ours) / median(openssl), kDigestTarget).c_str());
  char qt_note[64];
  std::snprintf(qt_note, sizeof qt_note, "%.2fx of openssl (one round; not used)",
                qt.front() / median(openssl));
  print_row("QCryptographicHash", qt.front(), bytes, qt_note);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  try {
    run(parse_options(app.arguments().mid(1)));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "download_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
