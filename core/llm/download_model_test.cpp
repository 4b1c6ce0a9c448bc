/*
 * Checks download_model end to end against a real HTTP server on loopback, from the request
 * through the partial file and the digest check to the installed model and its marker. The fixture
 * makes 5,000,000 repeatable bytes and a manifest that matches them; a test starts a server with
 * the answers it needs, points the manifest or VANTU_MODEL_URL at it and calls download_model. The
 * callbacks from options() record progress in m_events and requested delays in m_waits, so retries
 * cost no real time. Tests that loop over a table share one fixture, so they clear the earlier
 * events and give each case its own sandbox.
 */
#include "core/llm/download_model.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stop_token>

#include "core/base/errors.h"
#include "core/base/process.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/test_files.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::llm {
namespace {

using std::chrono::seconds;
using testing::HttpConnection;
using testing::HttpRequest;
using testing::LoopbackHttpServer;
using testing::response_head;

// Long enough for two progress steps of 2,000,000 bytes. The expected JSON, the break at 3,000,000
// and the damaged byte at 4,321,000 are written for this size, so a change here has to be carried
// to them.
constexpr qsizetype kContentSize = 5'000'000;

// A 32-bit xorshift generator that keeps the low byte of each state, so the same seed gives the
// same bytes in every run. Seed 7 becomes 0xE007 after the first shift, is unchanged by the second
// and ends as 0x1CE0E7, so the first byte is 0xE7. The seed must not be 0: the state would stay 0
// and so would every byte.
QByteArray pseudo_random_bytes(qsizetype size, std::uint32_t seed) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (auto& byte : bytes) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    byte = static_cast<char>(seed);
  }
  return bytes;
}

// Gives 64 lower-case hex digits, the form the fixture puts into the manifest and expects in the
// marker file.
std::string sha256_hex(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// A file that cannot be opened reads as empty, the same as an empty file. The comparisons below
// are with content that is not empty, so a missing file still fails them.
QByteArray read_file(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Borrows the array's buffer without copying, so the array must outlive the view. A temporary
// passed inside a call lasts until that whole statement is done.
std::string_view as_view(const QByteArray& bytes) {
  return {bytes.constData(), size_t(bytes.size())};
}

// Answers with the content, continuing it from an open-ended range with 206 unless told to
// ignore ranges.
void serve(const QByteArray& content, const HttpRequest& request, HttpConnection& connection,
           bool honour_range = true) {
  // What counts below is whether a range was asked for, not its value: a range from 0 gets a 206
  // with the whole content, no range gets a 200.
  const auto start = honour_range ? request.range_start() : std::nullopt;
  // A start equal to the size is already out of range, as no byte is left to send.
  if (start && *start >= std::uint64_t(content.size())) {
    connection.send(response_head(416, "Range Not Satisfiable", 0));
    return;
  }
  // With 5,000,000 bytes and a range from 1,000,000, the body and its announced length are the
  // remaining 4,000,000.
  const QByteArray body = content.mid(qsizetype(start.value_or(0)));
  connection.send(start ? response_head(206, "Partial Content", body.size())
                        : response_head(200, "OK", body.size()));
  connection.send(as_view(body));
}

// A port on loopback that nothing listens on.
std::uint16_t closed_port() {
  // The port in the zeroed address is 0, which lets the kernel choose a free one at bind;
  // getsockname reads it back in network byte order. The socket never listens, so a connection to
  // the port is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(fd);
  return ntohs(address.sin_port);
}

class Download : public ::testing::Test {
 protected:
  Download() {
    // The variable wins over the manifest's url, so a value left in the environment would send the
    // tests to another source.
    qunsetenv("VANTU_MODEL_URL");
    // The release manifest's file name, so vantu-cli (which only knows the release manifest)
    // meets the same files and the same lock.
    m_manifest = manifest();
    // Size and digest must describe the same bytes, or a complete download would be turned down.
    // The url is left to the tests, since the server's address is known only once it runs.
    m_manifest.size = std::uint64_t(m_content.size());
    m_manifest.sha256 = sha256_hex(m_content);
  }
  ~Download() override { qunsetenv("VANTU_MODEL_URL"); }

  // Options that record every event and every requested wait instead of waiting.
  DownloadOptions options() {
    DownloadOptions o;
    o.manifest = m_manifest;
    o.on_progress = [this](const Progress& p) { m_events.push_back(p); };
    // Returns at once, so the delays between attempts are recorded but not spent. Both callbacks
    // hold `this`, so the options must not outlive the fixture.
    o.wait = [this](seconds delay) { m_waits.push_back(delay); };
    return o;
  }

  // The message of the download's failure; empty when it succeeded.
  std::string failure_of(const DownloadOptions& o) {
    // Only Error is turned into text; any other exception goes on to the test framework and fails
    // the test.
    try {
      download_model(o);
      return {};
    } catch (const Error& error) {
      return error.message();
    }
  }

  int count_phase(const std::string& phase) const {
    return int(std::ranges::count(m_events, phase, &Progress::phase));
  }

  std::vector<Progress> downloading_events() const {
    std::vector<Progress> out;
    std::ranges::copy_if(m_events, std::back_inserter(out),
                         [](const Progress& p) { return p.phase == "downloading"; });
    return out;
  }

  // The paths are worked out at each call and not stored, so they follow the sandbox and the
  // manifest in force at that moment.
  QString dir() const { return model_dir(); }
  QString partial() const { return partial_path(dir(), m_manifest); }
  QString model() const { return model_path(dir(), m_manifest); }
  QString marker() const { return verified_marker(dir(), m_manifest); }

  // Declared first, so the sandbox stands before the constructor's body runs and goes after the
  // other members.
  vantu::testing::XdgSandbox m_sandbox;
  QByteArray m_content = pseudo_random_bytes(kContentSize, 7);
  Manifest m_manifest;
  std::vector<Progress> m_events;
  std::vector<seconds> m_waits;
};

TEST_F(Download, InstallsTheVerifiedModel) {
  const struct {
    const char* name;
    bool ready_before;  // a model is already installed: it is fetched again and replaced
    const char* path;   // "/old" answers with a redirect to "/model"
  } cases[] = {
      {"fresh", false, "/model"},
      {"replacing a ready model", true, "/model"},
      {"after a redirect", false, "/old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vantu::testing::XdgSandbox sandbox;
    m_events.clear();
    if (c.ready_before) {
      // Model and marker together make up an installed model; the marker holds the expected digest
      // although the old content does not match it. Only a real fetch can then give the content
      // checked below.
      vantu::testing::write_test_file(model(), "an older model");
      vantu::testing::write_test_file(marker(), QByteArray::fromStdString(m_manifest.sha256));
    }
    LoopbackHttpServer server([&](const HttpRequest& request, HttpConnection& connection) {
      if (request.target == "/old") {
        connection.send(response_head(302, "Found", 0, "Location: /model\r\n"));
      } else {
        serve(m_content, request, connection);
      }
    });
    m_manifest.url = server.url(c.path);

    const ModelStatus status = download_model(options());

    EXPECT_EQ(status.state, ModelState::Ready);
    EXPECT_EQ(read_file(model()), m_content);
    EXPECT_EQ(read_file(marker()).toStdString(), m_manifest.sha256);
    EXPECT_FALSE(QFileInfo::exists(partial()));
    const auto requests = server.requests();
    // An assertion that ends the test here, because back() on an empty list is undefined.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().target, "/model");
    // With no partial file the whole model is asked for, also when an older one is installed.
    EXPECT_EQ(requests.back().header("Range"), std::nullopt);
    EXPECT_TRUE(m_waits.empty());

    ASSERT_GE(m_events.size(), 2u);
    EXPECT_EQ(count_phase("verifying"), 1);
    EXPECT_EQ(count_phase("ready"), 1);
    // The last two events have to be verifying and then ready, both with the full count. The text
    // is compared whole, so the names and order of the JSON keys are checked too.
    EXPECT_EQ(json::dump(to_json(m_events[m_events.size() - 2])),
              R"({"received":5000000,"total":5000000,"phase":"verifying"})");
    EXPECT_EQ(json::dump(to_json(m_events.back())),
              R"({"received":5000000,"total":5000000,"phase":"ready"})");
    for (const auto& p : downloading_events()) EXPECT_EQ(p.total, 5'000'000u);
  }
}

TEST_F(Download, ResumesThePartialFileAndCountsFromTheResumePoint) {
  const struct {
    qsizetype resume;
    qsizetype size;
  } cases[] = {
      {1'000'000, kContentSize},
      // Fewer than 2,000,000 new bytes: the counter starts at the resume point and the last
      // reported count at 0, so they still produce an event.
      {2'500'000, 3'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resume);
    vantu::testing::XdgSandbox sandbox;
    m_events.clear();
    // The manifest has to be cut to the same length as the content, or the shorter case would fail
    // its size or digest check.
    const QByteArray content = m_content.left(c.size);
    m_manifest.size = std::uint64_t(content.size());
    m_manifest.sha256 = sha256_hex(content);
    vantu::testing::write_test_file(partial(), content.left(c.resume));
    LoopbackHttpServer server([&](const HttpRequest& request, HttpConnection& connection) {
      serve(content, request, connection);
    });
    m_manifest.url = server.url("/model");

    EXPECT_EQ(download_model(options()).state, ModelState::Ready);

    EXPECT_EQ(read_file(model()), content);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("Range"), "bytes=" + std::to_string(c.resume) + "-");
    const auto events = downloading_events();
    ASSERT_FALSE(events.empty());
    std::uint64_t last_reported = 0;
    for (const auto& p : events) {
      // An event comes only after more than 2,000,000 bytes since the last reported count. Resumed
      // at 1,000,000, the first comes above 2,000,000 and the next above 4,000,000; resumed at
      // 2,500,000, the first new bytes are enough.
      EXPECT_GT(p.received, last_reported + 2'000'000);
      EXPECT_GT(p.received, std::uint64_t(c.resume));
      EXPECT_LE(p.received, std::uint64_t(c.size));
      last_reported = p.received;
    }
  }
}

TEST_F(Download, ServerIgnoringTheRangeRestartsTheFileFromZero) {
  // The filler differs from the real content, so the download can only pass if the old bytes are
  // dropped. Appending the full answer to them would give 6,000,000 bytes with a wrong digest.
  vantu::testing::write_test_file(partial(), QByteArray(1'000'000, 'x'));
  LoopbackHttpServer server([&](const HttpRequest& request, HttpConnection& connection) {
    serve(m_content, request, connection, /*honour_range=*/false);
  });
  m_manifest.url = server.url("/model");

  EXPECT_EQ(download_model(options()).state, ModelState::Ready);

  EXPECT_EQ(read_file(model()), m_content);
  EXPECT_EQ(server.requests().at(0).header("Range"), "bytes=1000000-");
}

TEST_F(Download, RetriedFailuresEndWithTheLastAttemptsMessage) {
  // The same bytes are compared after the attempts, to show that failures leave a partial file
  // untouched and ready to be resumed.
  const QByteArray prefix = m_content.left(1'000'000);
  const struct {
    const char* name;
    int status;           // what the server answers; 0: the source below is used instead
    std::string source;   // VANTU_MODEL_URL when not empty
    bool partial_exists;  // a partial file of 1,000,000 bytes lies there before
    bool partial_is_dir;
    std::string message;
  } cases[] = {
      {"range not satisfiable", 416, "", true, false,
       "The model download answered 416 Range Not Satisfiable"},
      {"not found", 404, "", false, false, "The model download answered 404 Not Found"},
      {"server error", 500, "", true, false,
       "The model download answered 500 Internal Server Error"},
      {"connection refused", 0, "http://127.0.0.1:" + std::to_string(closed_port()) + "/m", false,
       false, "Could not reach the model download: Connection refused"},
      {"file source", 0, "file:///etc/hostname", false, false,
       "file:// model sources are only allowed in development builds"},
      {"file source in capitals", 0, "FILE:///etc/hostname", false, false,
       "Could not reach the model download: Protocol \"file\" is unknown"},
      {"a path", 0, "/home/ann/Downloads/model.gguf", false, false,
       "The model source is not a URL: \"/home/ann/Downloads/model.gguf\". Use an http:// or "
       "https:// address."},
      {"a host without a scheme", 0, "example.org/model.gguf", false, false,
       "The model source is not a URL: \"example.org/model.gguf\". Use an http:// or https:// "
       "address."},
      {"partial file cannot be opened", 200, "", false, true, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vantu::testing::XdgSandbox sandbox;
    m_events.clear();
    m_waits.clear();
    if (c.partial_exists) vantu::testing::write_test_file(partial(), prefix);
    if (c.partial_is_dir) QDir().mkpath(partial());
    LoopbackHttpServer server([&](const HttpRequest& request, HttpConnection& connection) {
      if (c.status == 200) return serve(m_content, request, connection);
      // Neither this body nor the odd phrase in the head may reach the user: the expected messages
      // carry the standard phrase for the code.
      const std::string body = "the server's own words";
      connection.send(response_head(c.status, "Some Other Phrase", body.size()) + body);
    });
    m_manifest.url = server.url("/model");
    if (!c.source.empty()) qputenv("VANTU_MODEL_URL", QByteArray::fromStdString(c.source));

    EXPECT_EQ(failure_of(options()), c.message);

    // There are three attempts, and each failed one is followed by a wait twice as long as the one
    // before, the last included.
    EXPECT_EQ(m_waits, (std::vector<seconds>{seconds(1), seconds(2), seconds(4)}));
    // Cases with a source of their own never reach this server. The unopenable partial file does:
    // its server answers 200, and the failure comes only on the local side.
    EXPECT_EQ(server.requests().size(), c.status ? 3u : 0u);
    EXPECT_TRUE(m_events.empty());
    if (c.partial_exists) {
      EXPECT_EQ(read_file(partial()), prefix);
    }
    // Anything at the partial path counts as Partial, even the directory that one case puts there.
    EXPECT_EQ(model_status(m_manifest).state,
              c.partial_exists || c.partial_is_dir ? ModelState::Partial : ModelState::Missing);
    // Without this the next case would inherit the source: the last one leaves its own empty and
    // expects the server's url to be used.
    qunsetenv("VANTU_MODEL_URL");
  }
}

TEST_F(Download, BodyBrokenOffIsResumedByTheNextAttempt) {
  constexpr qsizetype kBrokenAt = 3'000'000;
  LoopbackHttpServer server([&](const HttpRequest& request, HttpConnection& connection) {
    // Every request without a range is cut off, so a repeat by the network layer breaks in the
    // same way, and only a resumed request can finish. The head announces 5,000,000 bytes and
    // 3,000,000 follow.
    if (!request.range_start()) {
      connection.send(response_head(200, "OK", m_content.size()));
      connection.send(as_view(m_content.left(kBrokenAt)));
      // The next range is expected to start at exactly 3,000,000, so all the bytes sent must have
      // arrived before the connection closes.
      connection.wait_until_received();
      return;  // the connection closes with the body incomplete
    }
    serve(m_content, request, connection);
  });
  m_manifest.url = server.url("/model");

  EXPECT_EQ(download_model(options()).state, ModelState::Ready);

  EXPECT_EQ(read_file(model()), m_content);
  // One failed attempt, then one that resumed where the first stopped. (The network layer may
  // itself send the broken request once more before it gives up, so requests are not counted.)
  EXPECT_EQ(m_waits, std::vector<seconds>{seconds(1)});
  const auto requests = server.requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests.back().header("Range"), "bytes=3000000-");
  EXPECT_EQ(requests.front().header("Range"), std::nullopt);
}

TEST_F(Download, SourceIsReadAgainAtEachAttempt) {
  LoopbackHttpServer server([&](const HttpRequest& request, HttpConnection& connection) {
    serve(m_content, request, connection);
  });
  qputenv("VANTU_MODEL_URL", "file:///models/model.gguf");
  auto o = options();
  o.wait = [&](seconds delay) {
    m_waits.push_back(delay);
    qputenv("VANTU_MODEL_URL", QByteArray::fromStdString(server.url("/model")));
  };

  EXPECT_EQ(download_model(o).state, ModelState::Ready);
  EXPECT_EQ(m_waits, std::vector<seconds>{seconds(1)});
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(Download, DamagedDownloadIsDeletedWithoutRetrying) {
  QByteArray damaged = m_content;
  // One flipped bit leaves the length as it was, so only the digest can tell this content from the
  // right one.
  damaged[4'321'000] = char(damaged[4'321'000] ^ 1);
  LoopbackHttpServer server([&](const HttpRequest& request, HttpConnection& connection) {
    serve(damaged, request, connection);
  });
  m_manifest.url = server.url("/model");

  EXPECT_EQ(failure_of(options()), "The download arrived damaged, so it was deleted. Try again.");

  EXPECT_EQ(count_phase("verifying"), 1);
  EXPECT_EQ(count_phase("ready"), 0);
  EXPECT_EQ(server.requests().size(), 1u);
  // A digest that does not match ends the download at once, unlike a failed transfer, which is
  // tried again after a wait.
  EXPECT_TRUE(m_waits.empty());
  EXPECT_FALSE(QFileInfo::exists(partial()));
  EXPECT_FALSE(QFileInfo::exists(model()));
  EXPECT_EQ(model_status(m_manifest).state, ModelState::Missing);
}

TEST_F(Download, BuildWithoutChecksumFetchesAndWritesNothing) {
  LoopbackHttpServer server([&](const HttpRequest& request, HttpConnection& connection) {
    serve(m_content, request, connection);
  });
  m_manifest.url = server.url("/model");
  // Leaves 63 digits, which cannot be a SHA-256 digest. The refusal has to come before the first
  // request and before the model directory is made.
  m_manifest.sha256 = m_manifest.sha256.substr(1);

  EXPECT_EQ(failure_of(options()),
            "This build has no model checksum, so the model cannot be verified. Update Vantu.");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(QFileInfo::exists(dir()));
}

TEST_F(Download, SecondDownloadIsRefusedWhileOneRuns) {
  LoopbackHttpServer server([&](const HttpRequest& request, HttpConnection& connection) {
    serve(m_content, request, connection);
  });
  m_manifest.url = server.url("/model");
  std::string in_process;
  std::optional<ProcessResult> other_process;
  auto o = options();
  o.on_progress = [&](const Progress& p) {
    // Runs the two rival downloads once, at the first downloading event, while the outer download
    // is held up in this callback and keeps its lock. The inner call takes fresh options, so this
    // callback does not call itself.
    if (p.phase != "downloading" || other_process) return;
    in_process = failure_of(options());
    other_process = run_process(VANTU_BIN_DIR "/vantu-cli", {"model", "download"});
  };

  EXPECT_EQ(download_model(o).state, ModelState::Ready);

  EXPECT_EQ(in_process, "A model download is already running.");
  // Stops the test if no downloading event came, since the result read below would be empty.
  ASSERT_TRUE(other_process);
  EXPECT_EQ(other_process->exit_code, 1);
  EXPECT_EQ(other_process->err, "A model download is already running.\n");
  EXPECT_TRUE(other_process->out.isEmpty());
  EXPECT_EQ(server.requests().size(), 1u);
  // The lock went with the first download.
  EXPECT_EQ(download_model(options()).state, ModelState::Ready);
}

TEST_F(Download, StopAbandonsTheTransferAndKeepsThePartialFile) {
  LoopbackHttpServer server([&](const HttpRequest& request, HttpConnection& connection) {
    serve(m_content, request, connection);
  });
  m_manifest.url = server.url("/model");
  std::stop_source stop;
  auto o = options();
  o.stop = stop.get_token();
  // The first event comes after more than 2,000,000 bytes, so the stop falls in the middle of the
  // body and the partial file is already that long.
  o.on_progress = [&](const Progress&) { stop.request_stop(); };

  try {
    download_model(o);
    ADD_FAILURE() << "the download did not stop";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), kStoppedCode);
  }
  // A stop is not treated as a failed attempt, so no wait is asked for and no retry follows.
  EXPECT_TRUE(m_waits.empty());
  EXPECT_GT(QFileInfo(partial()).size(), 2'000'000);
  EXPECT_EQ(model_status(m_manifest).state, ModelState::Partial);
}

}  // namespace
}  // namespace vantu::llm
