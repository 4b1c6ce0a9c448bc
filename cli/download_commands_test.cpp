// vantu-cli model download as a script sees it: progress as plain lines on standard error (it
// is not a terminal here), then the failure's message and exit status 1.
#include <gtest/gtest.h>

#include "core/base/process.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::cli {
namespace {

using llm::testing::HttpConnection;
using llm::testing::HttpRequest;
using llm::testing::LoopbackHttpServer;

TEST(ModelDownloadCommand, ReportsPhasesAsLinesAndTheFailureOnStandardError) {
  vantu::testing::XdgSandbox sandbox;
  // Bytes that cannot match the release manifest's digest: the download fails at the check,
  // which is not retried, so the command ends without waiting.
  const std::string body(5'000'000, 'x');
  LoopbackHttpServer server([&](const HttpRequest&, HttpConnection& connection) {
    connection.send(llm::testing::response_head(200, "OK", body.size()) + body);
  });
  qputenv("VANTU_MODEL_URL", QByteArray::fromStdString(server.url("/model")));
  const ProcessResult result = run_process(VANTU_BIN_DIR "/vantu-cli", {"model", "download"});
  qunsetenv("VANTU_MODEL_URL");

  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(result.out.isEmpty());
  const QStringList lines = QString::fromUtf8(result.err).split('\n');
  ASSERT_EQ(lines.size(), 4) << result.err.toStdString();
  EXPECT_TRUE(lines[0].startsWith("downloading 0% (")) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(" of 2.50 GB")) << lines[0].toStdString();
  EXPECT_EQ(lines[1], "verifying");
  EXPECT_EQ(lines[2], "The download arrived damaged, so it was deleted. Try again.");
  EXPECT_EQ(lines[3], "");
}

TEST(ModelDownloadCommand, ShowsEachFailedAttemptAndItsWait) {
  vantu::testing::XdgSandbox sandbox;
  LoopbackHttpServer server([](const HttpRequest&, HttpConnection& connection) {
    const std::string body = "no such model here";
    connection.send(llm::testing::response_head(404, "Not Found", body.size()) + body);
  });
  qputenv("VANTU_MODEL_URL", QByteArray::fromStdString(server.url("/model")));
  const ProcessResult result = run_process(VANTU_BIN_DIR "/vantu-cli", {"model", "download"});
  qunsetenv("VANTU_MODEL_URL");

  EXPECT_EQ(result.exit_code, 1);
  // Also no warning of the network layer about a reply finished twice.
  EXPECT_EQ(result.err.toStdString(),
            "attempt 1 of 3 failed: The model download answered 404 Not Found; waiting 1 s\n"
            "attempt 2 of 3 failed: The model download answered 404 Not Found; waiting 2 s\n"
            "attempt 3 of 3 failed: The model download answered 404 Not Found; waiting 4 s\n"
            "The model download answered 404 Not Found\n");
}

}  // namespace
}  // namespace vantu::cli
