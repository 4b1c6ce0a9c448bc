/*
 * Runs a CommandTable and a NativeBridge with small made-up commands and compares their answers
 * with expected JSON texts. Answers of tasks and jobs reach the GUI thread, which is the test's
 * own thread, so a test that awaits one turns the event loop instead of blocking. The waiting
 * loops carry deadlines, so a stop or a partner thread that never comes ends in a failed
 * expectation, not a hang. Jobs go through start, which returns while they still run and keeps a
 * slot for their answer.
 */
#include "app/bridge/command_table.h"

#include <gtest/gtest.h>

#include "core/structure/qstring_printer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

#include "app/bridge/native_bridge.h"
#include "app/bridge/test_call.h"
#include "core/base/errors.h"

namespace vantu::app {
namespace {

using testing::call;

TEST(CommandTable, AnswersResultsAndRejectionsAsJsonTexts) {
  CommandTable table;
  std::atomic<int> runs{0};
  Qt::HANDLE task_thread = nullptr;
  // The argument is read in the outer function, not in the work it returns. For the body "{}" the
  // missing text therefore throws during preparation, and the counter stays as it was.
  table.add("echo", Runs::Main, {"text"}, [&runs](const Args& args) -> Work {
    return [&runs, text = args.string("text")] {
      ++runs;
      return json::Json(text.toStdString());
    };
  });
  table.add("fail", Runs::Main, {}, [](const Args&) -> Work {
    return []() -> json::Json { throw Error("No screenshot is held"); };
  });
  // The counter is atomic because a worker thread raises it. The thread handle is a plain
  // variable: the test reads it only after this command's answer has come.
  table.add("slow", Runs::Task, {"n"}, [&runs, &task_thread](const Args& args) -> Work {
    return [&runs, &task_thread, n = args.i64("n")] {
      task_thread = QThread::currentThreadId();
      ++runs;
      return json::Json(n * 2);
    };
  });
  table.add("coded", Runs::Task, {}, [](const Args&) -> Work {
    return []() -> json::Json { throw Error("This file is empty.", "empty"); };
  });
  // A command that reads a name it did not declare is the command's mistake, caught on first use.
  table.add("sloppy", Runs::Main, {"text"}, [](const Args& args) -> Work {
    return [size = args.optional_i64("size")] { return json::Json(size.value_or(0)); };
  });
  // The refusal is thrown while preparing, so the call fails before there is any work to hand to a
  // worker thread. A JSON body such as "{}" carries no raw bytes, which is what triggers it.
  table.add("refuse", Runs::Task, {}, [](const Args& args) -> Work {
    if (!args.bytes()) throw Error("Expected the page image as raw bytes");
    return [] { return json::Json(nullptr); };
  });

  struct Case {
    std::string name;
    QString body;
    bool ok;
    std::string json;
  };
  const Case cases[] = {
      {"echo", R"({"text":"caf\u00e9"})", true, "\"caf\u00e9\""},
      {"slow", R"({"n":21})", true, "42"},
      {"fail", "", false, "\"No screenshot is held\""},
      {"nope", "{}", false, "\"unknown command `nope`\""},
      {"echo", "{}", false, "\"invalid args `text` for command `echo`: missing field `text`\""},
      {"slow", R"({"n":"x"})", false,
       "\"invalid args `n` for command `slow`: invalid type: string \\\"x\\\", expected i64\""},
      {"refuse", "{}", false, "\"Expected the page image as raw bytes\""},
      {"coded", "{}", false, R"({"name":"Error","code":"empty","message":"This file is empty."})"},
      {"sloppy", R"({"size":3})", false, "\"the command reads the undeclared argument `size`\""},
  };
  for (const Case& c : cases) {
    const Answer answer = call(table, c.name, c.body);
    EXPECT_EQ(answer.ok, c.ok) << c.name << " " << c.body.toStdString();
    EXPECT_EQ(answer.json, c.json) << c.name << " " << c.body.toStdString();
  }
  // Only the two calls with good arguments ran, the task on a worker thread.
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(table.names(), (std::vector<std::string>{"cancel_job", "coded", "echo", "fail",
                                                     "refuse", "sloppy", "slow"}));
  EXPECT_EQ(table.arguments().at("slow"), ArgNames{"n"});
  EXPECT_EQ(table.arguments().at("cancel_job"), ArgNames{"jobId"});
  EXPECT_NE(task_thread, QThread::currentThreadId());
}

TEST(CommandTable, TasksRunAtOnceAndAnswerOnTheGuiThread) {
  CommandTable table;
  std::atomic<int> waiting{0};
  table.add("meet", Runs::Task, {}, [&waiting](const Args&) -> Work {
    return [&waiting] {
      // Each task waits for the other: they can only both finish when they run side by side.
      ++waiting;
      // If the tasks ran one after the other, the first would see a count of 1 until its five
      // seconds were over and answer false. The outer wait of ten seconds leaves room for that, so
      // the test would fail on the answers.
      QDeadlineTimer deadline(5000);
      while (waiting < 2 && !deadline.hasExpired()) QThread::msleep(1);
      return json::Json(waiting == 2);
    };
  });
  // These vectors need no lock because the replies run on this thread, from within processEvents
  // below.
  std::vector<Qt::HANDLE> answered_on;
  std::vector<std::string> answers;
  for (int i = 0; i < 2; ++i) {
    table.dispatch(
        "meet", [] { return Args::from_json_text(""); }, testing::main_page(i),
        [&](const Answer& a) {
          answered_on.push_back(QThread::currentThreadId());
          answers.push_back(a.json);
        });
  }
  QDeadlineTimer deadline(10000);
  while (answers.size() < 2 && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"true", "true"}));
  for (Qt::HANDLE thread : answered_on) EXPECT_EQ(thread, QThread::currentThreadId());
}

// A call that is still running: its answer, once it has come.
using Pending = std::shared_ptr<std::optional<Answer>>;

// Starts a call and returns without waiting. The slot stays empty while the call runs. The reply
// shares ownership of it, so an answer arriving after the test has dropped its own pointer still
// has a valid place to go.
Pending start(CommandTable& table, const std::string& name, const Caller& caller,
              const QString& body = "{}") {
  auto pending = std::make_shared<std::optional<Answer>>();
  table.dispatch(
      name, [body] { return Args::from_json_text(body); }, caller,
      [pending](Answer a) { *pending = std::move(a); });
  return pending;
}

// The 100 is the number of the cancelling call itself, kept apart from the small job ids used
// here; the job to stop is named only in the JSON body.
Answer cancel(CommandTable& table, const QString& label, std::int64_t id) {
  return call(table, "cancel_job", QString(R"({"jobId":%1})").arg(id), Caller{label, 100, {}});
}

constexpr char kStopped[] = "\"Stopped. Nothing was copied.\"";

// A job that reports once and then runs until it is stopped.
void add_waiting_job(CommandTable& table, const std::string& name, const std::string& kind = {}) {
  // The progress event tells a listening test that the job is really running. The loop looks at
  // its stop token about every millisecond, and the job throws the stop message even when the
  // deadline ends it.
  table.add_job(
      name, {},
      [](const Args&) -> JobWork {
        return [](const JobContext& job) -> json::Json {
          job.progress("model-progress", json::Json{{"received", 1}});
          QDeadlineTimer deadline(10000);
          while (!job.stop.stop_requested() && !deadline.hasExpired()) QThread::msleep(1);
          throw Error("Stopped. Nothing was copied.");
        };
      },
      kind);
}

TEST(CommandTableJobs, CancelStopsOnlyTheCallingWindowsJob) {
  CommandTable table;
  add_waiting_job(table, "download");
  std::vector<std::pair<QString, QString>> main_events;
  const Caller main{"main", 7, [&](const QString& event, const QString& payload) {
                      main_events.emplace_back(event, payload);
                    }};
  // Both windows use job id 7 on purpose: only the pair of window and id tells the jobs apart.
  const Pending in_main = start(table, "download", main);
  const Pending in_panel = start(table, "download", Caller{"panel", 7, {}});
  ASSERT_TRUE(testing::turn_until([&] { return !main_events.empty(); }));
  EXPECT_EQ(main_events[0],
            (std::pair<QString, QString>{"model-progress", R"({"received":1,"jobId":7})"}));

  // A start refused for its duplicate id must leave the running job registered, which the
  // successful cancel of job 7 further down confirms.
  const Answer again = call(table, "download", "{}", Caller{"main", 7, {}});
  EXPECT_EQ(again.json, "\"job 7 is already running in this window\"");

  // Another window's id, or an id the window never used, stops nothing.
  EXPECT_EQ(cancel(table, "collect", 7).json, "false");
  EXPECT_EQ(cancel(table, "main", 8).json, "false");
  EXPECT_EQ(cancel(table, "main", 7).json, "true");
  ASSERT_TRUE(testing::turn_until([&] { return in_main->has_value(); }));
  EXPECT_EQ((*in_main)->json, kStopped);
  EXPECT_FALSE(in_panel->has_value());

  // An ended job is forgotten; its id is free again.
  EXPECT_EQ(cancel(table, "main", 7).json, "false");
  EXPECT_EQ(cancel(table, "panel", 7).json, "true");
  ASSERT_TRUE(testing::turn_until([&] { return in_panel->has_value(); }));
  EXPECT_EQ((*in_panel)->json, kStopped);

  const Answer bad = call(table, "cancel_job", R"({"jobId":"7"})");
  EXPECT_EQ(bad.json,
            "\"invalid args `jobId` for command `cancel_job`: invalid type: string \\\"7\\\", "
            "expected i64\"");
}

TEST(CommandTableJobs, ANewJobOfAKindStopsTheWindowsEarlierOne) {
  CommandTable table;
  add_waiting_job(table, "clean", "cleaning");
  const Pending first = start(table, "clean", Caller{"main", 1, {}});
  const Pending elsewhere = start(table, "clean", Caller{"panel", 1, {}});
  // This start asks job 1 of "main" to stop, as both are of the kind "cleaning". The job in
  // "panel" has the same kind and id but belongs to another window, so it goes on.
  const Pending second = start(table, "clean", Caller{"main", 2, {}});
  ASSERT_TRUE(testing::turn_until([&] { return first->has_value(); }));
  EXPECT_EQ((*first)->json, kStopped);
  // The pause gives a wrongly stopped job time to notice and answer, and the next line delivers
  // such an answer. Without both, the two checks below could pass too early.
  QThread::msleep(50);
  QCoreApplication::processEvents();
  EXPECT_FALSE(second->has_value());
  EXPECT_FALSE(elsewhere->has_value());

  // A closed window's jobs stop and are forgotten; the other window's job runs on.
  table.abandon_jobs("main");
  ASSERT_TRUE(testing::turn_until([&] { return second->has_value(); }));
  EXPECT_EQ((*second)->json, kStopped);
  EXPECT_EQ(cancel(table, "main", 2).json, "false");
  EXPECT_FALSE(elsewhere->has_value());
  // This waits for the worker to end, but the answer still has to be delivered by the event loop,
  // hence the turning afterwards.
  table.stop_tasks();
  ASSERT_TRUE(testing::turn_until([&] { return elsewhere->has_value(); }));
}

// Fills the bridge's need for an event hub in tests that look only at answers.
class NoEvents : public EventHub {
 public:
  void emit_all(const QString&, const QString&) override {}
  void emit_to(const QString&, const QString&, const QString&) override {}
};

TEST(NativeBridge, ChecksTheCommandNameBeforeTheArguments) {
  CommandTable table;
  table.add("echo", Runs::Main, {"text"}, [](const Args& args) -> Work {
    return [text = args.string("text")] { return json::Json(text.toStdString()); };
  });
  NoEvents events;
  NativeBridge bridge("main", table, events);
  std::vector<QString> answers;
  QObject::connect(&bridge, &NativeBridge::answered,
                   [&answers](int, bool, const QString& json) { answers.push_back(json); });
  bridge.call(1, "nope", "[not json");
  bridge.callBytes(2, "nope", "%%%");
  bridge.call(3, "echo", "[not json");
  // The event loop is not turned before this check: rejected calls answer at once, within the call
  // itself.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], "\"unknown command `nope`\"");
  EXPECT_EQ(answers[1], "\"unknown command `nope`\"");
  EXPECT_TRUE(answers[2].startsWith("\"invalid args for command `echo`: "))
      << answers[2].toStdString();
}

TEST(NativeBridge, PagesOfOneWindowLabelKeepTheirJobsApart) {
  // A window's spare page has the label of the page it replaces; while the old page goes away,
  // the new one may already run a job with the same number.
  CommandTable table;
  add_waiting_job(table, "clean", "cleaning");
  NoEvents events;
  auto old_page = std::make_unique<NativeBridge>("panel", table, events);
  NativeBridge new_page("panel", table, events);
  std::vector<std::pair<int, QString>> answers;
  QObject::connect(
      &new_page, &NativeBridge::answered,
      [&answers](int id, bool, const QString& json) { answers.emplace_back(id, json); });
  old_page->call(1, "clean", "{}");
  new_page.call(1, "clean", "{}");
  // Destroying the old bridge abandons its jobs. If jobs were keyed by the bare label "panel",
  // this would also stop job 1 of the new page.
  old_page.reset();
  QThread::msleep(50);
  QCoreApplication::processEvents();
  // The streamed text is evaluated only when the check fails, so front is not called on an empty
  // vector.
  EXPECT_TRUE(answers.empty()) << answers.front().second.toStdString();

  new_page.call(2, "cancel_job", R"({"jobId":1})");
  // The cancel answers first; the job follows once its worker has seen the stop and the event loop
  // has delivered its answer.
  ASSERT_TRUE(testing::turn_until([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[0], (std::pair<int, QString>{2, "true"}));
  EXPECT_EQ(answers[1], (std::pair<int, QString>{1, kStopped}));
}

}  // namespace
}  // namespace vantu::app
