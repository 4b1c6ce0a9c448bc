#include "app/bridge/command_table.h"

#include <QCoreApplication>
#include <algorithm>
#include <exception>

#include "core/base/errors.h"

namespace vantu::app {
namespace {

// Tasks mostly wait on child processes and the network, so the pool is sized for waiting, not for
// the number of cores: a model download must not hold up the recognition of a selection.
constexpr int kMaxTaskThreads = 16;

constexpr char kCancelJob[] = "cancel_job";
constexpr char kCancelJobArg[] = "jobId";

Answer failure(const std::string& message) { return {false, json::dump(json::Json(message))}; }

// The code of the error that caused this one, if it has one.
std::string cause_code(const Error& error) {
  try {
    if (error.cause()) std::rethrow_exception(error.cause());
  } catch (const Error& cause) {
    return cause.code();
  } catch (...) {
  }
  return {};
}

// A failure the screens must tell apart by its code (a DocumentError "too_large", a
// StructureError "line_reused") travels as {"name", "code", "message"}, with "cause" holding the
// code of the error behind it when that one has a code (what a failed structuring last failed
// on); any other failure as its message.
Answer failure_of(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Error& e) {
    if (e.code().empty()) return failure(e.message());
    json::Json coded;
    coded["name"] = std::string(e.name());
    coded["code"] = e.code();
    coded["message"] = e.message();
    if (const std::string cause = cause_code(e); !cause.empty()) coded["cause"] = cause;
    return {false, json::dump(coded)};
  } catch (...) {
    return failure(message_of(error));
  }
}

template <typename Run>
Answer answer_of(const Run& run) {
  try {
    return {true, json::dump(run())};
  } catch (...) {
    return failure_of(std::current_exception());
  }
}

// Hands `deliver` to the GUI thread.
void on_gui_thread(std::function<void()> deliver) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(deliver), Qt::QueuedConnection);
}

}  // namespace

CommandTable::CommandTable() { m_pool.setMaxThreadCount(kMaxTaskThreads); }

void CommandTable::add(const std::string& name, Runs runs, ArgNames args, Prepare prepare) {
  add_for_window(
      name, runs, std::move(args),
      [prepare = std::move(prepare)](const Args& args, const QString&) { return prepare(args); });
}

void CommandTable::add_for_window(const std::string& name, Runs runs, ArgNames args,
                                  PrepareForWindow prepare) {
  m_commands[name] = Command{runs, std::move(args), std::move(prepare), {}, {}};
}

void CommandTable::add_job(const std::string& name, ArgNames args, PrepareJob prepare,
                           std::string kind) {
  m_commands[name] = Command{Runs::Job, std::move(args), {}, std::move(prepare), std::move(kind)};
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> names{kCancelJob};
  for (const auto& [name, command] : m_commands) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, ArgNames> CommandTable::arguments() const {
  std::map<std::string, ArgNames> arguments{{kCancelJob, {kCancelJobArg}}};
  for (const auto& [name, command] : m_commands) arguments[name] = command.args;
  return arguments;
}

void CommandTable::dispatch(const std::string& name, const DecodeArgs& decode, const Caller& caller,
                            std::function<void(Answer)> reply) {
  const auto it = m_commands.find(name);
  if (it == m_commands.end() && name != kCancelJob) {
    reply(failure("unknown command `" + name + "`"));
    return;
  }
  try {
    Args args = decode();
    if (it == m_commands.end()) {
      const std::int64_t id = args.i64(kCancelJobArg);
      reply({true, json::dump(json::Json(m_jobs.cancel(caller.label, id)))});
      return;
    }
    const Command& command = it->second;
    args.declare(command.args);
    if (command.runs == Runs::Job) {
      start_job(command, args, caller, reply);
      return;
    }
    Work work = command.prepare(args, caller.label);
    if (command.runs == Runs::Main) {
      reply(answer_of(work));
      return;
    }
    m_pool.start([work = std::move(work), reply = std::move(reply)] {
      on_gui_thread([reply, answer = answer_of(work)] { reply(answer); });
    });
  } catch (const ArgError& error) {
    reply(failure(rejection_message(name, error)));
  } catch (...) {
    reply(failure_of(std::current_exception()));
  }
}

void CommandTable::start_job(const Command& command, const Args& args, const Caller& caller,
                             std::function<void(Answer)>& reply) {
  JobWork work = command.prepare_job(args);
  const JobRegistry::Started started = m_jobs.start(caller.label, caller.call_id, command.kind);
  JobContext context{
      caller.label, caller.call_id, started.stop,
      [id = caller.call_id, notify = caller.notify](const QString& event, json::Json payload) {
        if (payload.is_object()) payload["jobId"] = id;
        on_gui_thread([notify, event, text = QString::fromStdString(json::dump(payload))] {
          if (notify) notify(event, text);
        });
      }};
  m_pool.start([this, work = std::move(work), context = std::move(context), caller, started,
                reply = std::move(reply)] {
    Answer answer = answer_of([&] { return work(context); });
    on_gui_thread([this, caller, started, reply, answer = std::move(answer)] {
      m_jobs.finish(caller.label, caller.call_id, started.serial);
      reply(answer);
    });
  });
}

void CommandTable::abandon_jobs(const QString& label) {
  m_jobs.abandon(label);
  for (const auto& gone : m_page_gone) gone(label);
}

void CommandTable::on_page_gone(std::function<void(const QString& label)> gone) {
  m_page_gone.push_back(std::move(gone));
}

void CommandTable::stop_tasks() {
  m_stop.request_stop();
  m_jobs.stop_all();
  m_pool.waitForDone();
}

void CommandTable::wait_for_tasks() { m_pool.waitForDone(); }

}  // namespace vantu::app
