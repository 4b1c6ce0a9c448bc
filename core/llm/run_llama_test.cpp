#include "core/llm/run_llama.h"
#include "core/llm/runner_threads.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cerrno>
#include <set>
#include <thread>

#include "core/base/errors.h"
#include "core/llm/manifest.h"
#include "tests/support/error_of.h"
#include "tests/support/fake_model.h"
#include "tests/support/standin_runner.h"
#include "tests/support/test_files.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::llm {
namespace {

using namespace std::chrono_literals;
using json::Json;
using testing::error_of;
using testing::StandinRunner;

// Passes validate_args, with flags that take a value followed by four bare ones. Tests that are
// not about arguments use it to get past that first check.
const QStringList kLayoutArgs = {
    "--temp",      "0",          "-s",   "1",       "-n",
    "2048",        "-c",         "8192", "-no-cnv", "--no-display-prompt",
    "--simple-io", "--no-warmup"};

// The temporary files of all runs so far; run_llama must leave none behind.
QStringList leftovers(const testing::XdgSandbox& sandbox) {
  // A folder that does not exist also lists as empty, so this alone does not show that a run got
  // as far as writing files.
  return QDir(sandbox.cache_dir() + "/llama").entryList(QDir::Files);
}

// Signal 0 delivers nothing and only asks whether the process exists. A refusal for lack of
// permission still means alive, and so does a dead child nobody has waited for, so a false result
// also shows that the runner was reaped.
bool process_alive(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

// A script step that also records what the runner received in `name` beside the script.
Json echoing(const StandinRunner& runner, const QString& name, Json step = Json::object()) {
  step["echo"] = runner.file(name).toStdString();
  return step;
}

TEST(RunLlama, RefusesArgumentsBeforeLookingAtTheModel) {
  // No model is installed here, so getting the argument messages rather than "not installed yet"
  // proves that arguments are checked first.
  testing::XdgSandbox sandbox;
  StandinRunner runner;
  runner.set_script(Json::array({echoing(runner, "echo.json")}));
  EXPECT_EQ(error_of([] {
              run_llama("p", "{}", {"-m", "/tmp/other.gguf"});
            }),
            "Flag -m is not allowed");
  EXPECT_EQ(error_of([] { run_llama("p", "{}", {"-s"}); }), "A flag is missing its value");
  EXPECT_EQ(error_of([] {
              // The leading space is enough for a refusal, and it is quoted unchanged, hence the
              // two spaces in the expected message.
              run_llama("p", "{}", {"--temp", " 0.3"});
            }),
            "Flag value  0.3 is not a number");
  EXPECT_FALSE(QFile::exists(runner.file("echo.json")));
}

TEST(RunLlama, RefusesAModelThatIsNotVerified) {
  // A download that was merely begun must be refused with the same message as no model at all.
  for (const bool partial : {false, true}) {
    testing::XdgSandbox sandbox;
    StandinRunner runner;
    runner.set_script(Json::array({echoing(runner, "echo.json")}));
    if (partial) {
      QDir().mkpath(model_dir());
      QFile part(partial_path(model_dir(), manifest()));
      ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(error_of([] { run_llama("p", "{}", kLayoutArgs); }),
              "The on-device model is not installed yet.")
        << "partial " << partial;
    // The folder itself must be absent, not just empty: the model is checked before any scratch
    // directory is made.
    EXPECT_FALSE(QFileInfo::exists(sandbox.cache_dir() + "/llama"));
    EXPECT_FALSE(QFile::exists(runner.file("echo.json")));
  }
}

TEST(RunLlama, HandsTheRunnerModelPromptSchemaAndArguments) {
  testing::XdgSandbox sandbox;
  const QString model = testing::install_fake_model();
  StandinRunner runner;
  // Two steps for two runs: the first run takes the first step, the second run the next.
  runner.set_script(Json::array({
      echoing(runner, "first.json", {{"stdout", "\n  {\"blocks\":[]} \r\n"}}),
      echoing(runner, "second.json", {{"stdout", "second"}}),
  }));
  // Mixes non-ASCII text, a tab and a final line feed, so that a wrong encoding or a trimmed
  // ending would show in the recorded prompt.
  const QString prompt = "<|im_start|>user\nZürich\t→ “quotes”\n<|im_end|>\n";
  const QString schema = R"({"type":"object","required":["blocks"]})";
  const QStringList args = {"--temp", "0.3", "-n", "1e3", "-s", "-1", "-no-cnv"};

  // The surrounding spaces and the CRLF come back as printed, because the answer is returned
  // untrimmed.
  EXPECT_EQ(run_llama(prompt, schema, args), "\n  {\"blocks\":[]} \r\n");
  EXPECT_EQ(run_llama("p", "{}", {}), "second");

  const Json first = runner.echoed("first.json");
  const auto& argv = first["argv"];
  // Eight entries come from run_llama itself (-m, -f, -jf and -t, each with a value) and seven
  // from `args`, which start at index 8.
  ASSERT_EQ(argv.size(), 15u);
  EXPECT_EQ(argv[0], "-m");
  EXPECT_EQ(argv[1], model.toStdString());
  EXPECT_EQ(argv[2], "-f");
  EXPECT_EQ(argv[4], "-jf");
  EXPECT_EQ(argv[6], "-t");
  EXPECT_EQ(argv[7], std::to_string(runner_threads()));
  EXPECT_EQ(Json(std::vector<Json>(argv.begin() + 8, argv.end())),
            Json({"--temp", "0.3", "-n", "1e3", "-s", "-1", "-no-cnv"}));
  // The prompt file ends with one line feed more than `prompt`; the two match because the reader
  // drops exactly that one.
  EXPECT_EQ(first["prompt"], prompt.toStdString());
  EXPECT_EQ(first["schema"], schema.toStdString());
  EXPECT_EQ(first["stdinIsNull"], true);

  const QString dir = QRegularExpression::escape(sandbox.cache_dir() + "/llama/");
  const QString pid = QString::number(QCoreApplication::applicationPid());
  // The name carries the id of the process that wrote it and six varying characters. \A and \z
  // anchor the whole path, so a file in any other folder fails.
  const QRegularExpression prompt_name("\\A" + dir + "prompt-" + pid + "-\\w{6}\\.txt\\z");
  const QRegularExpression schema_name("\\A" + dir + "schema-" + pid + "-\\w{6}\\.json\\z");
  EXPECT_TRUE(prompt_name.match(QString::fromStdString(argv[3])).hasMatch()) << argv[3];
  EXPECT_TRUE(schema_name.match(QString::fromStdString(argv[5])).hasMatch()) << argv[5];

  const Json second = runner.echoed("second.json");
  EXPECT_EQ(second["argv"].size(), 8u);
  // Both runs belong to one process, so only the varying part can keep their names apart.
  EXPECT_NE(second["argv"][3], argv[3]);
  EXPECT_EQ(leftovers(sandbox), QStringList());
}

TEST(RunLlama, ReportsRunnerFailures) {
  struct Case {
    const char* name;
    Json step;
    std::chrono::milliseconds limit;
    std::string message;
  };
  // The first five rows fail with plain stderr, where the last line is the reason, even when it is
  // empty. With llama.cpp's own log format the first line marked E wins instead. The last two rows
  // hang on purpose: one prints a single byte over 8388608 (8 << 20), the other outlives its 300
  // ms, so both end only if run_llama kills the runner.
  const Case cases[] = {
      {"two stderr lines",
       {{"stderr", "loading the model\nmodel file is damaged\n"}, {"exit", 1}},
       kRunLimit,
       "The model runtime stopped: model file is damaged"},
      {"CRLF ends the last line",
       {{"stderr", "first\r\nsecond\r\n"}, {"exit", 3}},
       kRunLimit,
       "The model runtime stopped: second"},
      {"no final line feed",
       {{"stderr", "a\nb"}, {"exit", 1}},
       kRunLimit,
       "The model runtime stopped: b"},
      {"empty last line",
       {{"stderr", "a\n\n"}, {"exit", 1}},
       kRunLimit,
       "The model runtime stopped: "},
      {"empty stderr",
       {{"stdout", "half an answer"}, {"exit", 1}},
       kRunLimit,
       "The model runtime stopped: "},
      {"llama.cpp's log: its first error, not its closing line",
       {{"stderr",
         "0.00.002.049 I llama_completion: load the model\n"
         "0.00.002.104 E gguf_init_from_file: failed to open GGUF file '/m.gguf' (Permission "
         "denied)\n"
         "0.00.002.190 E llama_model_load_from_file_impl: failed to load model\n"
         "0.00.002.222 E llama_completion: error: unable to create context\n"},
        {"exit", 1}},
       kRunLimit,
       "The model runtime stopped: gguf_init_from_file: failed to open GGUF file '/m.gguf' "
       "(Permission denied)"},
      {"signal, nothing logged",
       {{"stderr", "0.00.380.000 I decode: step 12\n"}, {"signal", SIGKILL}},
       kRunLimit,
       "The model runtime stopped: it was ended by signal 9 (Killed)"},
      {"signal after an error",
       {{"stderr", "0.00.380.000 E ggml_abort: out of memory\n"}, {"signal", SIGABRT}},
       kRunLimit,
       "The model runtime stopped: ggml_abort: out of memory"},
      {"answer too large",
       {{"stdout", std::string(kAnswerLimit + 1, 'x')}, {"hang", true}},
       kRunLimit,
       "The model runtime stopped: its answer passed 8 MB"},
      {"time limit",
       {{"stdout", "{\"blocks\""}, {"hang", true}},
       300ms,
       "Structuring took too long and was stopped."},
  };
  for (const auto& c : cases) {
    testing::XdgSandbox sandbox;
    testing::install_fake_model();
    StandinRunner runner;
    runner.set_script(Json::array({echoing(runner, "echo.json", c.step)}));
    EXPECT_EQ(error_of([&] { run_llama("p", "{}", kLayoutArgs, c.limit); }), c.message) << c.name;
    // The process id is read from the recorded file, which therefore has to be written before the
    // step hangs or dies.
    EXPECT_FALSE(process_alive(runner.echoed("echo.json")["pid"].get<qint64>())) << c.name;
    EXPECT_EQ(leftovers(sandbox), QStringList()) << c.name;
  }
}

TEST(RunLlama, StopKillsTheRunner) {
  testing::XdgSandbox sandbox;
  testing::install_fake_model();
  StandinRunner runner;
  runner.set_script(Json::array({echoing(runner, "echo.json", {{"hang", true}})}));
  std::stop_source stop;
  std::thread stopper([&] {
    // Gives the runner time to start. A stop that came earlier would raise the same error without
    // starting it, and there would be no recorded process id to check below.
    std::this_thread::sleep_for(200ms);
    stop.request_stop();
  });
  try {
    run_llama("p", "{}", kLayoutArgs, kRunLimit, stop.get_token());
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // The code tells a stop apart from the other failures, which arrive as Error too.
    EXPECT_EQ(e.code(), kStoppedCode);
  }
  stopper.join();
  EXPECT_FALSE(process_alive(runner.echoed("echo.json")["pid"].get<qint64>()));
  EXPECT_EQ(leftovers(sandbox), QStringList());
}

// Polls for up to five seconds.
template <typename Condition>
bool eventually(Condition condition) {
  // 200 waits of 25 ms make the five seconds. The condition is evaluated once more for the result,
  // so it must be repeatable without side effects.
  for (int i = 0; i < 200 && !condition(); ++i) std::this_thread::sleep_for(25ms);
  return condition();
}

TEST(RunLlama, RunnerDiesWithItsParentAndTheNextRunRemovesWhatWasLeft) {
  testing::XdgSandbox sandbox;
  testing::install_fake_model();
  StandinRunner runner;
  // The first step is for the runner that vantu-cli starts, the empty second one for the run in
  // this process at the end.
  runner.set_script(Json::array({echoing(runner, "echo.json", {{"hang", true}}), Json::object()}));
  const QString text = testing::write_test_file(sandbox.root() + "/notes.txt", "Hello there.\n");

  // vantu-cli structures the file, its runner hangs, and vantu-cli is killed as the kernel's
  // out-of-memory killer or a user would kill it: no chance to clean up.
  QProcess cli;
  cli.start(VANTU_BIN_DIR "/vantu-cli", {"document", text, "--no-save"});
  ASSERT_TRUE(cli.waitForStarted());
  // Once the record exists the runner is up and both scratch files are written; killing sooner
  // could leave fewer files and no process id.
  ASSERT_TRUE(eventually([&] { return QFile::exists(runner.file("echo.json")); }));
  const qint64 runner_pid = runner.echoed("echo.json")["pid"].get<qint64>();
  ::kill(static_cast<pid_t>(cli.processId()), SIGKILL);
  cli.waitForFinished();

  // Polled, since the runner's death follows its parent's and need not have happened by the time
  // waitForFinished returns.
  EXPECT_TRUE(eventually([&] { return !process_alive(runner_pid); }));
  const QStringList abandoned = leftovers(sandbox);
  // The prompt and the schema file, which nobody was left to delete.
  EXPECT_EQ(abandoned.size(), 2) << abandoned.join(' ').toStdString();

  run_llama("p", "{}", kLayoutArgs);
  EXPECT_EQ(leftovers(sandbox), QStringList());
}

TEST(RunLlama, RunnerThatCannotStart) {
  testing::XdgSandbox sandbox;
  testing::install_fake_model();
  const StandinRunner runner;  // puts VANTU_LLAMA_BIN back afterwards
  qputenv("VANTU_LLAMA_BIN", sandbox.root().toLocal8Bit() + "/no-such-runner");
  EXPECT_EQ(error_of([] { run_llama("p", "{}", kLayoutArgs); }),
            "cannot start the model runtime: No such file or directory");
  // An empty variable counts as unset: the runner beside the executable is looked for, and the
  // tests' directory has none.
  qputenv("VANTU_LLAMA_BIN", "");
  EXPECT_EQ(error_of([] { run_llama("p", "{}", kLayoutArgs); }),
            "cannot start the model runtime: No such file or directory");
  // Both files are written before the program is launched, so a failed start has to remove them as
  // well.
  EXPECT_EQ(leftovers(sandbox), QStringList());
}

TEST(RunLlama, TemporaryDirectoryThatCannotBeMade) {
  testing::XdgSandbox sandbox;
  testing::install_fake_model();
  StandinRunner runner;
  runner.set_script(Json::array({echoing(runner, "echo.json")}));
  QDir().mkpath(sandbox.cache_dir());
  // A plain file occupies the path where the scratch folder belongs, so the run fails before it
  // looks for a runner.
  QFile blocker(sandbox.cache_dir() + "/llama");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  EXPECT_EQ(error_of([] { run_llama("p", "{}", kLayoutArgs); }), "Not a directory");
  EXPECT_FALSE(QFile::exists(runner.file("echo.json")));
}

TEST(RunLlama, ParallelRunsKeepTheirOwnFiles) {
  testing::XdgSandbox sandbox;
  testing::install_fake_model();
  constexpr int kRuns = 4;
  StandinRunner runner;
  Json steps = Json::array();
  // Which thread gets which step is not fixed, so the results are compared as sets and not by
  // index.
  for (int i = 0; i < kRuns; ++i) steps.push_back(echoing(runner, QString("echo-%1.json").arg(i)));
  runner.set_script(steps);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([i] { run_llama(QString("prompt %1").arg(i), "{}", kLayoutArgs); });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> prompts, prompt_files;
  for (int i = 0; i < kRuns; ++i) {
    const Json echo = runner.echoed(QString("echo-%1.json").arg(i));
    prompts.insert(echo["prompt"].get<std::string>());
    prompt_files.insert(echo["argv"][3].get<std::string>());
  }
  EXPECT_EQ(prompts, (std::set<std::string>{"prompt 0", "prompt 1", "prompt 2", "prompt 3"}));
  // Four distinct paths show that no two runs shared a prompt file.
  EXPECT_EQ(prompt_files.size(), static_cast<std::size_t>(kRuns));
  // Each run also clears abandoned files as it starts; the four intact prompts above show that it
  // spares those of runs still going on.
  EXPECT_EQ(leftovers(sandbox), QStringList());
}

}  // namespace
}  // namespace vantu::llm
