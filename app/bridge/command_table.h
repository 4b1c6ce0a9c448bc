// The one table of commands the pages may call: each name maps to how it runs ("main": to its end
// on the GUI thread before the next event; "task": on a worker thread, answering when it ends;
// "job": a task that can be stopped on its own, see jobs.h) and to a function that decodes the
// call's arguments and gives the work to run. The name is checked first, then the arguments are
// decoded on the GUI thread before anything runs, so an unknown name or bad arguments change
// nothing.
//
// The table answers one command itself: `cancel_job` with `jobId` (the id of a job the calling
// window started) asks that job to stop and answers true, or false when the window runs no such
// job. The stopped job answers its own call with its stop message.
#pragma once

#include <QString>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "app/bridge/args.h"
#include "app/bridge/jobs.h"
#include "core/base/json.h"

namespace vantu::app {

enum class Runs { Main, Task, Job };

// The decoded call, ready to run: gives the JSON result or throws Error with the message.
using Work = std::function<json::Json()>;
// Decodes the arguments (throwing ArgError, or Error for a refusal of the call itself) and gives
// the work. Runs on the GUI thread.
using Prepare = std::function<Work(const Args& args)>;
// The same for a command that acts on what the calling window has left with the native side (a
// document it read): `window` is the caller's label as in Caller.
using PrepareForWindow = std::function<Work(const Args& args, const QString& window)>;

// What a job has while it runs, on its worker thread.
struct JobContext {
  // The window that started the job (its label as in Caller) and the job's id.
  QString window;
  std::int64_t id = 0;
  // Requested by `cancel_job`, by a newer job of the same kind in the window, when the window
  // closes, and when the application ends.
  std::stop_token stop;
  // Sends `event` to the page that started the job; an object payload gets the job's id as
  // "jobId". Callable from any thread; delivered on the GUI thread.
  std::function<void(const QString& event, json::Json payload)> progress;
};
using JobWork = std::function<json::Json(const JobContext& job)>;
using PrepareJob = std::function<JobWork(const Args& args)>;

// Who calls: the calling page (its window's label, made unique to the window's bridge, since a
// spare window shares the label), the page's number for the call (the id of the job it starts) and
// how to reach that page with an event (GUI thread).
struct Caller {
  QString label;
  std::int64_t call_id = 0;
  std::function<void(const QString& event, const QString& payload_json)> notify;
};

// What a call answers: ok with the JSON text of the result, or not ok with the JSON text of the
// message string; an Error with a code fails with {"name", "code", "message"} instead, so that a
// screen can choose its text by the code.
struct Answer {
  bool ok = false;
  std::string json;
};

// The arguments of a call, decoded only once its name is known. Throws ArgError.
using DecodeArgs = std::function<Args()>;

// The names of the arguments a command reads, as the pages write them (camelCase); none for a
// command without arguments or with a raw body.
using ArgNames = std::vector<std::string>;

class CommandTable {
 public:
  CommandTable();

  // Adds a command that runs as Runs::Main or Runs::Task and reads the arguments `args` (reading
  // any other is refused: Args::declare); a name given twice replaces the earlier entry.
  void add(const std::string& name, Runs runs, ArgNames args, Prepare prepare);
  // Adds a command, Runs::Main or Runs::Task, whose preparation knows the calling window.
  void add_for_window(const std::string& name, Runs runs, ArgNames args, PrepareForWindow prepare);
  // Adds a command that runs as a job. With a non-empty `kind`, a window runs at most one job of
  // that kind: starting one stops the window's earlier one.
  void add_job(const std::string& name, ArgNames args, PrepareJob prepare, std::string kind = {});

  bool contains(const std::string& name) const { return m_commands.count(name) > 0; }

  // The names of every command the pages may call, `cancel_job` included, in name order.
  std::vector<std::string> names() const;

  // Every command's argument names, `cancel_job` included, by command name.
  std::map<std::string, ArgNames> arguments() const;

  // Runs command `name` for `caller` and hands the answer to `reply`, exactly once, on the GUI
  // thread: at once for main commands and rejected calls, later for tasks and jobs. An unknown
  // name is rejected with "unknown command `<name>`" before the arguments are decoded. Call on the
  // GUI thread.
  void dispatch(const std::string& name, const DecodeArgs& decode, const Caller& caller,
                std::function<void(Answer)> reply);

  // The calling page is gone (`label` as in Caller): its jobs are asked to stop and forgotten, and
  // every `on_page_gone` listener drops what it holds for the page. GUI thread.
  void abandon_jobs(const QString& label);

  // Calls `gone` with the label of every page that goes (see abandon_jobs).
  void on_page_gone(std::function<void(const QString& label)> gone);

  // Requested when the application ends: long tasks (a model run) watch it and stop.
  std::stop_token stop_token() const { return m_stop.get_token(); }

  // Asks running tasks and jobs to stop and waits until every one has ended; for an orderly exit.
  void stop_tasks();

  // Waits until every task started so far has ended. For tests.
  void wait_for_tasks();

 private:
  struct Command {
    Runs runs;
    ArgNames args;
    PrepareForWindow prepare;
    PrepareJob prepare_job;
    std::string kind;
  };

  // Takes `reply` only once the job is under way; a refused start leaves it to the caller.
  void start_job(const Command& command, const Args& args, const Caller& caller,
                 std::function<void(Answer)>& reply);

  std::map<std::string, Command> m_commands;
  JobRegistry m_jobs;
  std::vector<std::function<void(const QString&)>> m_page_gone;
  std::stop_source m_stop;
  QThreadPool m_pool;
};

}  // namespace vantu::app
