#include "app/bridge/command_table.h"

#include <gtest/gtest.h>

#include "core/structure/qstring_printer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>

#include "app/bridge/test_call.h"
#include "core/base/errors.h"

namespace vantu::app {
namespace {

using testing::call;

TEST(CommandTable, AnswersResultsAndRejectionsAsJsonTexts) {
  CommandTable table;
  std::atomic<int> runs{0};
  Qt::HANDLE task_thread = nullptr;
  table.add("echo", Runs::Main, [&runs](const Args& args) -> Work {
    return [&runs, text = args.string("text")] {
      ++runs;
      return json::Json(text.toStdString());
    };
  });
  table.add("fail", Runs::Main, [](const Args&) -> Work {
    return []() -> json::Json { throw Error("No screenshot is held"); };
  });
  table.add("slow", Runs::Task, [&runs, &task_thread](const Args& args) -> Work {
    return [&runs, &task_thread, n = args.i64("n")] {
      task_thread = QThread::currentThreadId();
      ++runs;
      return json::Json(n * 2);
    };
  });
  table.add("coded", Runs::Task, [](const Args&) -> Work {
    return []() -> json::Json { throw Error("This file is empty.", "empty"); };
  });
  table.add("refuse", Runs::Task, [](const Args& args) -> Work {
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
  };
  for (const Case& c : cases) {
    const Answer answer = call(table, c.name, c.body);
    EXPECT_EQ(answer.ok, c.ok) << c.name << " " << c.body.toStdString();
    EXPECT_EQ(answer.json, c.json) << c.name << " " << c.body.toStdString();
  }
  // Only the two calls with good arguments ran, the task on a worker thread.
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(call(table, "command_names", "{}").json,
            R"(["coded","command_names","echo","fail","refuse","slow"])");
  EXPECT_NE(task_thread, QThread::currentThreadId());
}

TEST(CommandTable, TasksRunAtOnceAndAnswerOnTheGuiThread) {
  CommandTable table;
  std::atomic<int> waiting{0};
  table.add("meet", Runs::Task, [&waiting](const Args&) -> Work {
    return [&waiting] {
      // Each task waits for the other: they can only both finish when they run side by side.
      ++waiting;
      QDeadlineTimer deadline(5000);
      while (waiting < 2 && !deadline.hasExpired()) QThread::msleep(1);
      return json::Json(waiting == 2);
    };
  });
  std::vector<Qt::HANDLE> answered_on;
  std::vector<std::string> answers;
  for (int i = 0; i < 2; ++i) {
    table.dispatch("meet", Args::from_json_text(""), [&](Answer a) {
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

}  // namespace
}  // namespace vantu::app
