// The one table of commands the pages may call: each name maps to how it runs ("main": to its end
// on the GUI thread before the next event; "task": on a worker thread, answering when it ends) and
// to a function that decodes the call's arguments and gives the work to run. Decoding always
// happens on the GUI thread before anything runs, so a call with bad arguments changes nothing.
#pragma once

#include <QString>
#include <QThreadPool>
#include <functional>
#include <map>
#include <stop_token>
#include <string>

#include "app/bridge/args.h"
#include "core/base/json.h"

namespace vantu::app {

enum class Runs { Main, Task };

// The decoded call, ready to run: gives the JSON result or throws Error with the message.
using Work = std::function<json::Json()>;
// Decodes the arguments (throwing ArgError, or Error for a refusal of the call itself) and gives
// the work. Runs on the GUI thread.
using Prepare = std::function<Work(const Args& args)>;

// What a call answers: ok with the JSON text of the result, or not ok with the JSON text of the
// message string; an Error with a code fails with {"name", "code", "message"} instead, so that a
// screen can choose its text by the code.
struct Answer {
  bool ok = false;
  std::string json;
};

class CommandTable {
 public:
  // The table starts with "command_names", which answers the names of every command it holds.
  CommandTable();

  // Adds a command; a name given twice replaces the earlier entry.
  void add(const std::string& name, Runs runs, Prepare prepare);

  bool contains(const std::string& name) const { return m_commands.count(name) > 0; }

  // Runs command `name` with the arguments and hands the answer to `reply`, exactly once, on the
  // GUI thread: at once for main commands and rejected calls, later for tasks. An unknown name is
  // rejected with "unknown command `<name>`". Call on the GUI thread.
  void dispatch(const std::string& name, Args args, std::function<void(Answer)> reply);

  // Requested when the application ends: long tasks (a download, a model run) watch it and stop.
  std::stop_token stop_token() const { return m_stop.get_token(); }

  // Asks running tasks to stop and waits until every task has ended; for an orderly exit.
  void stop_tasks();

  // Waits until every task started so far has ended. For tests.
  void wait_for_tasks();

 private:
  struct Command {
    Runs runs;
    Prepare prepare;
  };

  std::map<std::string, Command> m_commands;
  std::stop_source m_stop;
  QThreadPool m_pool;
};

}  // namespace vantu::app
