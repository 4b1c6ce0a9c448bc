// The warm runner against the real llama-server and llama-completion that scripts/build-runner
// builds, with the tiny random-weight model (see runner_contract_test.cpp): answers identical to
// one-shot runs with the fixed part kept on disk, the private socket, a killed or stuck server
// replaced, the idle end, and the one-shot fallback.
#include "core/llm/warm_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <thread>

#include "core/base/json.h"
#include "core/llm/manifest.h"
#include "core/llm/prefix_state.h"
#include "core/llm/run_llama.h"
#include "core/structure/layout_request.h"
#include "tests/support/error_of.h"
#include "tests/support/fake_model.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::llm {
namespace {

using namespace std::chrono_literals;
using testing::error_of;

// An empty optional means no idle end at all, so the keeper waits without a deadline. It is not
// the same as 0ms, which sends every run one-shot.
constexpr auto kForever = [] { return std::optional<std::chrono::milliseconds>(); };

// Signal 0 delivers nothing and only asks whether the pid exists. A dead child that was not yet
// waited for still counts, so false means it was reaped too.
bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0; }

mode_t mode_of(const QString& path) {
  // Zeroed first, so a failed stat is reported by the expectation and then gives mode 0 instead of
  // leftover memory.
  struct stat info {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return info.st_mode & 07777;
}

// A layout request of `count` lines; the lines differ with `seed`, the fixed part never.
ModelRequest layout_request(int count, int seed) {
  std::vector<structure::InputLine> lines;
  for (int i = 0; i < count; ++i) {
    lines.push_back({i,
                     QStringLiteral("Line %1 of run %2: the quarterly figures").arg(i).arg(seed),
                     {0.05, 0.04 + 0.03 * i, 0.6, 0.025},
                     0.9});
  }
  structure::RequestOverrides overrides;
  // Caps the answer, since a model with random weights cannot be relied on to end it by itself.
  overrides.maxTokens = 40;
  return structure::buildLayoutRequest(lines, overrides);
}

class WarmRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFile::exists(VANTU_RUNNER_BIN)) << "run scripts/setup";
    ASSERT_TRUE(QFile::exists(VANTU_SERVER_BIN)) << "run scripts/setup";
    ASSERT_TRUE(QFile::exists(VANTU_TINY_MODEL)) << "the tiny model was not made";
    qputenv("VANTU_LLAMA_BIN", VANTU_RUNNER_BIN);
    qputenv("VANTU_LLAMA_SERVER_BIN", VANTU_SERVER_BIN);
    qputenv("LLAMA_ARG_THREADS", "1");
    m_runtime = m_sandbox.root() + "/runtime";
    QDir().mkpath(m_runtime);
    // The XDG specification wants the runtime directory open to its owner alone, mode 0700.
    QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
    // Without an installed model run() throws before it reaches the server.
    testing::install_model_file(VANTU_TINY_MODEL);
  }
  void TearDown() override {
    // The environment belongs to the process and outlives the fixture, so values left here, such
    // as a test's own "/bin/false", would reach later tests.
    for (const char* name :
         {"VANTU_LLAMA_BIN", "VANTU_LLAMA_SERVER_BIN", "LLAMA_ARG_THREADS", "XDG_RUNTIME_DIR"}) {
      qunsetenv(name);
    }
  }

  // The folders the servers of this test made in the runtime directory.
  QStringList server_dirs() const {
    // A missing app.vantu folder gives an empty list too, so an empty result fits both a server
    // that ended and one that never started.
    return QDir(m_runtime + "/app.vantu").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  }

  testing::XdgSandbox m_sandbox;
  QString m_runtime;
};

TEST_F(WarmRunnerTest, AnswersAsOneShotRunsWithTheFixedPartKeptOnDisk) {
  structure::RequestOptions cleaner;
  cleaner.system = QStringLiteral("You rewrite passages.");
  cleaner.user = QStringLiteral("Rewrite [0] Tom joins Acme in Q3.\nJSON:");
  cleaner.schema = json::parse(R"({"type":"object","required":["text"],)"
                               R"("properties":{"text":{"type":"string"}}})");
  // Sampling is random at this temperature, and the fixed seed makes it repeatable, so the answers
  // can be compared exactly.
  cleaner.temperature = 0.8;
  cleaner.seed = 3;
  cleaner.maxTokens = 30;
  // The first request comes again last, after two different ones, so anything left in the slot by
  // an earlier run could show as a changed answer.
  const std::vector<ModelRequest> requests = {layout_request(6, 1), layout_request(9, 2),
                                              structure::buildModelRequest(cleaner),
                                              layout_request(6, 1)};
  // With no prefix, prefix_state returns at once and the test would pass without ever saving or
  // restoring a state.
  ASSERT_GT(requests[0].prefix, 0);
  EXPECT_TRUE(requests[0].prompt.left(requests[0].prefix).endsWith("\n\n"));
  std::vector<QString> one_shot;
  for (const auto& request : requests) {
    one_shot.push_back(run_llama(request.prompt, request.schema, request.args));
  }

  WarmRunner runner(kForever);
  std::optional<pid_t> server;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(runner.run(requests[i], {}), one_shot[i]) << "request " << i;
    // The server starts on first need, so its pid is known only after the first run; the later
    // rounds compare against it.
    if (i == 0) server = runner.server_pid();
    EXPECT_EQ(runner.server_pid(), server) << "the model stays loaded";
  }
  // One-shot runs must themselves repeat, or the comparisons above would prove nothing.
  EXPECT_EQ(one_shot[0], one_shot[3]);

  // One state for the layout's fixed part, the user's alone; none for the short cleaner.
  const QString states = prefix_state_dir(QString::fromStdString(manifest().sha256));
  // The whole listing is compared, so a leftover ".part" file fails the test as well. A short
  // fixed part leaves no file: (tokens - 1) / kStateAlignment rounds down to 0 while it has at
  // most kStateAlignment tokens.
  const QStringList files = QDir(states).entryList(QDir::Files);
  ASSERT_EQ(files, QStringList{prefix_state_name(QString::fromStdString(manifest().sha256),
                                                 requests[0].prompt.left(requests[0].prefix))});
  EXPECT_EQ(mode_of(states + "/" + files.front()), 0600u);
  EXPECT_EQ(mode_of(states), 0700u);

  const QStringList dirs = server_dirs();
  ASSERT_EQ(dirs.size(), 1);
  const QString dir = m_runtime + "/app.vantu/" + dirs.front();
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(dir + "/llama.sock"), 0600u);
  EXPECT_EQ(mode_of(dir + "/server.log"), 0600u);

  // A new runner (the app started again) restores the state the first one made.
  const QDateTime made = QFileInfo(states + "/" + files.front()).lastModified();
  // The first runner is still alive, so two servers now run side by side; the single server folder
  // had to be checked before this.
  WarmRunner again(kForever);
  EXPECT_EQ(again.run(requests[1], {}), one_shot[1]);
  // An unchanged time shows that the existing file was found and used, since making the state anew
  // would rename a fresh file into place.
  EXPECT_EQ(QFileInfo(states + "/" + files.front()).lastModified(), made);
}

TEST_F(WarmRunnerTest, AnotherUserCannotConnect) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run a process as another user here";
  WarmRunner runner(kForever);
  ASSERT_NO_THROW(runner.run(layout_request(3, 1), {}));
  const QString socket = m_runtime + "/app.vantu/" + server_dirs().front() + "/llama.sock";
  // The check runs as nobody: through the folders, and on the socket itself were it reachable.
  const QString connect = QStringLiteral(
      "import socket, sys\n"
      "s = socket.socket(socket.AF_UNIX)\n"
      "try:\n  s.connect(sys.argv[1])\nexcept PermissionError:\n  sys.exit(3)\n");
  // Execute permission lets others pass through a folder without listing it. With the folders from
  // the sandbox root down opened this way, the socket's own 0600 mode decides, as Linux wants
  // write permission on a socket to connect.
  QFile::setPermissions(m_sandbox.root(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
  for (const QString& dir : {m_runtime, m_runtime + "/app.vantu", QFileInfo(socket).path()}) {
    QFile::setPermissions(dir, QFile::permissions(dir) | QFile::ExeOther);
  }
  QProcess as_nobody;
  as_nobody.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                              "/usr/bin/python3", "-c", connect, socket});
  ASSERT_TRUE(as_nobody.waitForFinished(20000));
  // Only a PermissionError exits with 3. A connection that succeeds exits with 0 and another
  // exception, such as a missing socket, with 1, so neither passes for a refusal.
  EXPECT_EQ(as_nobody.exitCode(), 3) << as_nobody.readAllStandardError().toStdString();
}

TEST_F(WarmRunnerTest, AKilledOrStuckServerIsReplaced) {
  const ModelRequest request = layout_request(4, 1);
  const QString expected = run_llama(request.prompt, request.schema, request.args);
  // The short limit bounds the stuck run below, which would otherwise last the full kRunLimit.
  WarmRunner runner(kForever, 10s);
  EXPECT_EQ(runner.run(request, {}), expected);
  const pid_t first = *runner.server_pid();
  // The run that finds its server killed answers one-shot; the next one starts another server.
  ::kill(first, SIGKILL);
  EXPECT_EQ(runner.run(request, {}), expected);
  EXPECT_EQ(runner.run(request, {}), expected);
  ASSERT_TRUE(runner.server_pid());
  EXPECT_NE(runner.server_pid(), first);

  // A server that stopped answering: the run fails at its limit, the server goes, the next run
  // starts another.
  const pid_t stuck = *runner.server_pid();
  ::kill(stuck, SIGSTOP);
  const auto started = std::chrono::steady_clock::now();
  // A frozen process keeps its socket open, so the deadline ends the run, not a broken connection.
  // A timeout throws instead of falling back, as no time is left for a one-shot run.
  EXPECT_EQ(error_of([&] { runner.run(request, {}); }),
            "Structuring took too long and was stopped.");
  // The 10 s limit plus 5 s of slack.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
  EXPECT_EQ(runner.run(request, {}), expected);
  EXPECT_NE(runner.server_pid(), stuck);
  for (int i = 0; i < 100 && process_exists(stuck); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(process_exists(stuck));
}

TEST_F(WarmRunnerTest, SaysOnceThatTheAnswerBeganOnEitherPath) {
  ModelRequest request = layout_request(3, 1);
  int told = 0;
  request.answer_started = [&] { ++told; };
  WarmRunner served(kForever);
  ASSERT_NO_THROW(served.run(request, {}));
  EXPECT_EQ(told, 1) << "through the server";
  // The variable is read again on each run, so the new runner sees this value. The program exits
  // at once, before run_on reports an answer, so the one call comes from run_llama.
  qputenv("VANTU_LLAMA_SERVER_BIN", "/bin/false");
  told = 0;
  WarmRunner fallen_back(kForever);
  ASSERT_NO_THROW(fallen_back.run(request, {}));
  EXPECT_EQ(told, 1) << "one-shot, once the server could not start";
}

TEST_F(WarmRunnerTest, AStopEndsTheRunAndTheServerAndARunWaitingForItsTurn) {
  const ModelRequest request = layout_request(4, 1);
  WarmRunner runner(kForever);
  ASSERT_NO_THROW(runner.run(request, {}));
  const pid_t server = *runner.server_pid();
  ModelRequest longer = request;
  // Relies on "-n" being among the arguments: indexOf would otherwise give -1 and the first
  // argument would be overwritten.
  longer.args[longer.args.indexOf("-n") + 1] = "100000";
  // The schema demands 500 arrays of 500 sevens, 250,000 numbers, so the model cannot end the
  // answer early and the run is still going when the stops arrive.
  longer.schema =
      R"({"type":"array","items":{"type":"array","items":{"type":"integer","enum":[7]},)"
      R"("minItems":500},"minItems":500})";
  std::stop_source stop_long;
  std::string long_error;
  std::thread long_run(
      [&] { long_error = error_of([&] { runner.run(longer, stop_long.get_token()); }); });
  // Gives the long run time to take the slot; otherwise the second run could go first and never
  // wait.
  std::this_thread::sleep_for(300ms);

  // A second run waits for the slot; its stop ends the wait at once.
  std::stop_source stop_waiting;
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    stop_waiting.request_stop();
  });
  const auto waited = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of([&] { runner.run(request, stop_waiting.get_token()); }),
            "Stopped. Nothing was copied.");
  EXPECT_LT(std::chrono::steady_clock::now() - waited, 3s);
  stopper.join();

  stop_long.request_stop();
  long_run.join();
  // Read only after the join, because the other thread writes it.
  EXPECT_EQ(long_error, "Stopped. Nothing was copied.");
  // The run returns before its server is gone: done() only withdraws the wish for it, and the
  // keeper thread ends it afterwards.
  for (int i = 0; i < 100 && process_exists(server); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(process_exists(server));
}

TEST_F(WarmRunnerTest, TheServerEndsAfterTheIdleTimeAndWithTheRunner) {
  const ModelRequest request = layout_request(3, 1);
  pid_t server = 0;
  {
    WarmRunner runner([] { return std::optional<std::chrono::milliseconds>(1500ms); });
    runner.prepare();
    // prepare() only records what is wanted and the keeper thread starts the server, so this polls
    // for about a second.
    for (int i = 0; i < 100 && !runner.server_pid(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(runner.server_pid()) << "the server starts before any run";
    EXPECT_TRUE(runner.loading());
    ASSERT_NO_THROW(runner.run(request, {}));
    server = *runner.server_pid();
    EXPECT_FALSE(runner.loading());
    // Less than half of the 1500 ms, which count from the end of the run.
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(runner.server_pid(), server) << "kept for the idle time";
    // Both conditions are needed: the keeper takes the server out of m_server before ending it, so
    // server_pid() is empty while the process may still be shutting down.
    for (int i = 0; i < 200 && (runner.server_pid() || process_exists(server)); ++i) {
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(runner.server_pid(), std::nullopt);
    EXPECT_FALSE(process_exists(server));
    EXPECT_EQ(server_dirs(), QStringList());

    ASSERT_NO_THROW(runner.run(request, {}));
    server = *runner.server_pid();
  }
  // No polling here: the destructor joins the keeper, which destroys the server on its way out.
  EXPECT_FALSE(process_exists(server));
  EXPECT_EQ(server_dirs(), QStringList());

  // Kept for no time: every run is one-shot and no server starts.
  WarmRunner never([] { return std::optional<std::chrono::milliseconds>(0ms); });
  never.prepare();
  ASSERT_NO_THROW(never.run(request, {}));
  EXPECT_EQ(never.server_pid(), std::nullopt);
  EXPECT_EQ(server_dirs(), QStringList());
}

TEST_F(WarmRunnerTest, AServerThatCannotStartFallsBackToOneShot) {
  const ModelRequest request = layout_request(3, 1);
  const QString expected = run_llama(request.prompt, request.schema, request.args);
  // The first path names no program to start, and the second starts and exits at once.
  // server_program() does not check that a path from the variable exists, so both reach the
  // keeper.
  for (const char* server : {"/nonexistent/llama-server", "/bin/false"}) {
    qputenv("VANTU_LLAMA_SERVER_BIN", server);
    WarmRunner runner(kForever);
    EXPECT_EQ(runner.run(request, {}), expected) << server;
  }
  // The one-shot run's failures are those of run_llama.
  qputenv("VANTU_LLAMA_SERVER_BIN", "/bin/false");
  WarmRunner runner(kForever);
  // Arguments are checked before the model and the server, so this fails without starting either
  // program.
  EXPECT_EQ(error_of([&] {
              runner.run({request.prompt, request.schema, {"--color"}}, {});
            }),
            "Flag --color is not allowed");
  // Removing the marker alone makes the model count as not installed, and run() reports that
  // before it asks for a server.
  QFile::remove(verified_marker(model_dir(), manifest()));
  EXPECT_EQ(error_of([&] { runner.run(request, {}); }),
            "The on-device model is not installed yet.");
}

}  // namespace
}  // namespace vantu::llm
