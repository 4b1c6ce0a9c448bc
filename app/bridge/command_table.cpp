#include "app/bridge/command_table.h"

#include <QCoreApplication>
#include <exception>

#include "core/base/errors.h"

namespace vantu::app {
namespace {

// Tasks mostly wait on child processes and the network, so the pool is sized for waiting, not for
// the number of cores: a model download must not hold up the recognition of a selection.
constexpr int kMaxTaskThreads = 16;

Answer failure(const std::string& message) { return {false, json::dump(json::Json(message))}; }

// A failure the screens must tell apart by its code (a DocumentError "too_large", a
// StructureError "line_reused") travels as {"name", "code", "message"}; any other as its message.
Answer failure_of(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Error& e) {
    if (e.code().empty()) return failure(e.message());
    json::Json coded;
    coded["name"] = std::string(e.name());
    coded["code"] = e.code();
    coded["message"] = e.message();
    return {false, json::dump(coded)};
  } catch (...) {
    return failure(message_of(error));
  }
}

Answer run_work(const Work& work) {
  try {
    return {true, json::dump(work())};
  } catch (...) {
    return failure_of(std::current_exception());
  }
}

}  // namespace

CommandTable::CommandTable() {
  m_pool.setMaxThreadCount(kMaxTaskThreads);
  // Pages ask which commands exist, so a screen can show a feature that this build lacks as
  // unavailable instead of failing when it is used.
  add("command_names", Runs::Main, [this](const Args&) -> Work {
    return [this] {
      json::Json names = json::Json::array();
      for (const auto& [name, command] : m_commands) names.push_back(name);
      return names;
    };
  });
}

void CommandTable::add(const std::string& name, Runs runs, Prepare prepare) {
  m_commands[name] = Command{runs, std::move(prepare)};
}

void CommandTable::dispatch(const std::string& name, Args args, std::function<void(Answer)> reply) {
  const auto it = m_commands.find(name);
  if (it == m_commands.end()) {
    reply(failure("unknown command `" + name + "`"));
    return;
  }
  Work work;
  try {
    work = it->second.prepare(args);
  } catch (const ArgError& error) {
    reply(failure(rejection_message(name, error)));
    return;
  } catch (...) {
    reply(failure_of(std::current_exception()));
    return;
  }
  if (it->second.runs == Runs::Main) {
    reply(run_work(work));
    return;
  }
  m_pool.start([work = std::move(work), reply = std::move(reply)] {
    Answer answer = run_work(work);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [reply, answer = std::move(answer)] { reply(answer); },
        Qt::QueuedConnection);
  });
}

void CommandTable::stop_tasks() {
  m_stop.request_stop();
  m_pool.waitForDone();
}

void CommandTable::wait_for_tasks() { m_pool.waitForDone(); }

}  // namespace vantu::app
