#include "core/llm/warm_runner.h"

#include <QFile>
#include <QStringDecoder>
#include <memory>
#include <mutex>

#include "core/base/errors.h"
#include "core/base/json.h"
#include "core/base/paths.h"
#include "core/llm/manifest.h"
#include "core/llm/model_status.h"
#include "core/llm/prefix_state.h"
#include "core/llm/run_llama.h"
#include "core/llm/runner_threads.h"
#include "core/llm/validate_args.h"

namespace vantu::llm {
namespace {

using json::Json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kTimedOut[] = "Structuring took too long and was stopped.";

// VANTU_LLAMA_SERVER_BIN when set to valid UTF-8, otherwise llama-server beside the executable;
// nothing when neither is there, and every run is one-shot then.
std::optional<QString> server_program() {
  if (!qEnvironmentVariableIsEmpty("VANTU_LLAMA_SERVER_BIN")) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString program = decoder(qgetenv("VANTU_LLAMA_SERVER_BIN"));
    if (!decoder.hasError()) return program;
  }
  try {
    const QString program = paths::helper("llama-server");
    if (QFile::exists(program)) return program;
  } catch (const Error&) {
  }
  return std::nullopt;
}

// The request's sampling as the server takes it, or nothing when an argument asks for what the
// server was not started with (another context size). The arguments passed validate_args.
std::optional<Json> sampling_of(const QStringList& args) {
  Json sampling = Json::object();
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& flag = args[i];
    if (!flag.startsWith('-') || i + 1 == args.size() || args[i + 1].startsWith("--")) continue;
    const QString& value = args[i + 1];
    if (flag == "--temp") sampling["temperature"] = value.toDouble();
    if (flag == "-s") sampling["seed"] = value.toLongLong();
    if (flag == "-n") sampling["n_predict"] = value.toLongLong();
    if (flag == "-c" && value.toInt() != kContextSize) return std::nullopt;
  }
  return sampling;
}

std::optional<std::vector<int>> tokens_of(const LlamaServer& server, const QString& text,
                                          Clock::time_point deadline, const std::stop_token& stop) {
  const Json body = {{"content", text.toStdString()}, {"add_special", true}};
  const HttpReply reply =
      server.send("POST", "/tokenize", QByteArray::fromStdString(json::dump(body)), deadline, stop);
  if (reply.end != HttpReply::End::Answered || reply.status != 200) return std::nullopt;
  try {
    return json::parse(reply.body.toStdString()).at("tokens").get<std::vector<int>>();
  } catch (...) {
    return std::nullopt;
  }
}

bool same_server(const ServerOptions& a, const ServerOptions& b) {
  return a.program == b.program && a.model == b.model && a.context == b.context &&
         a.threads == b.threads && a.state_dir == b.state_dir;
}

bool answered(const HttpReply& reply) {
  return reply.end == HttpReply::End::Answered && reply.status == 200;
}

// The name of the kept state of the request's fixed part, made now when missing; nothing when the
// fixed part is shorter than one batch, the prompt's tokens do not start with the kept ones, or
// the state cannot be made.
std::optional<QString> prefix_state(const LlamaServer& server, const ModelRequest& request,
                                    Clock::time_point deadline, const std::stop_token& stop) {
  if (request.prefix <= 0) return std::nullopt;
  const QString prefix = request.prompt.left(request.prefix);
  const auto prefix_tokens = tokens_of(server, prefix, deadline, stop);
  // The last token of the fixed part may join what follows it in a whole prompt.
  const qsizetype kept =
      prefix_tokens ? (qsizetype(prefix_tokens->size()) - 1) / kStateAlignment * kStateAlignment
                    : 0;
  if (kept <= 0) return std::nullopt;
  const auto prompt_tokens = tokens_of(server, request.prompt, deadline, stop);
  if (!prompt_tokens || qsizetype(prompt_tokens->size()) <= kept ||
      !std::equal(prefix_tokens->begin(), prefix_tokens->begin() + kept, prompt_tokens->begin())) {
    return std::nullopt;
  }
  const QString digest = QString::fromStdString(manifest().sha256);
  const QString name = prefix_state_name(digest, prefix);
  const QString dir = server.options().state_dir;
  if (QFile::exists(dir + "/" + name)) return name;

  // The slot starts empty, so the fixed part is evaluated from its first token, in whole batches.
  const std::vector<int> head(prefix_tokens->begin(), prefix_tokens->begin() + kept);
  const Json evaluate = {{"prompt", head}, {"n_predict", 0}, {"cache_prompt", true}};
  const QString part = name + ".part";
  const HttpReply saved =
      answered(server.send("POST", "/slots/0?action=erase", {}, deadline, stop)) &&
              answered(server.send("POST", "/completion",
                                   QByteArray::fromStdString(json::dump(evaluate)), deadline, stop))
          ? server.send(
                "POST", "/slots/0?action=save",
                QByteArray::fromStdString(json::dump(Json{{"filename", part.toStdString()}})),
                deadline, stop)
          : HttpReply{};
  bool whole = false;
  try {
    whole = answered(saved) && json::parse(saved.body.toStdString()).value("n_saved", -1) == kept;
  } catch (...) {
    // Not the server's reply to a save: no state.
  }
  if (!whole) {
    QFile::remove(dir + "/" + part);
    return std::nullopt;
  }
  QFile::setPermissions(dir + "/" + part, QFile::ReadOwner | QFile::WriteOwner);
  if (!QFile::rename(dir + "/" + part, dir + "/" + name)) {
    QFile::remove(dir + "/" + part);
    return std::nullopt;
  }
  return name;
}

}  // namespace

WarmRunner::WarmRunner(KeepLoaded keep, std::chrono::milliseconds time_limit)
    : m_keep(std::move(keep)),
      m_time_limit(time_limit),
      m_keeper([this](const std::stop_token& quit) { keep_servers(quit); }) {}

WarmRunner::~WarmRunner() {
  m_keeper.request_stop();
  m_keeper.join();
}

void WarmRunner::set_keep(KeepLoaded keep) {
  std::lock_guard lock(m_mutex);
  m_keep = std::move(keep);
}

std::optional<std::chrono::milliseconds> WarmRunner::keep_time() const {
  KeepLoaded keep;
  {
    std::lock_guard lock(m_mutex);
    keep = m_keep;
  }
  return keep ? keep() : std::chrono::milliseconds(0);
}

std::optional<ServerOptions> WarmRunner::server_options() const {
  const auto program = server_program();
  if (!program) return std::nullopt;
  ServerOptions options;
  options.program = *program;
  options.model = model_path(model_dir(), manifest());
  options.context = kContextSize;
  options.threads = runner_threads();
  options.state_dir = prefix_state_dir(QString::fromStdString(manifest().sha256));
  return options;
}

std::optional<pid_t> WarmRunner::server_pid() const {
  std::lock_guard lock(m_mutex);
  if (!m_server) return std::nullopt;
  return m_server->pid();
}

bool WarmRunner::loading() const {
  std::lock_guard lock(m_mutex);
  return m_server && !m_server->ready() && m_server->running();
}

void WarmRunner::prepare() {
  try {
    if (keep_time() == std::chrono::milliseconds(0) || !model_status().ready()) return;
    const auto options = server_options();
    if (!options) return;
    std::lock_guard lock(m_mutex);
    if (m_server || m_wanted) return;
    m_wanted = options;
    m_start_failed = false;
    // A server started ahead that no run takes ends after the keep time too.
    const auto keep = m_keep ? m_keep() : std::chrono::milliseconds(0);
    m_idle_end = keep ? std::optional(Clock::now() + *keep) : std::nullopt;
  } catch (const Error&) {
    return;  // no data or cache folder: the run will say so
  }
  m_changed.notify_all();
}

void WarmRunner::release() {
  {
    std::lock_guard lock(m_mutex);
    m_wanted.reset();
  }
  m_changed.notify_all();
}

LlamaServer* WarmRunner::acquire(const ServerOptions& options) {
  std::unique_lock lock(m_mutex);
  m_idle_end.reset();
  if (!m_wanted || !same_server(*m_wanted, options)) {
    m_wanted = options;
    m_start_failed = false;
  }
  m_changed.notify_all();
  m_changed.wait(lock, [&] {
    return (m_server && same_server(m_server->options(), options)) || m_start_failed;
  });
  if (m_start_failed) return nullptr;
  m_busy = true;
  return m_server.get();
}

void WarmRunner::done(bool discard) {
  const auto keep = keep_time();
  {
    std::lock_guard lock(m_mutex);
    m_busy = false;
    if (discard || keep == std::chrono::milliseconds(0)) {
      m_wanted.reset();
    } else {
      m_idle_end = keep ? std::optional(Clock::now() + *keep) : std::nullopt;
    }
  }
  m_changed.notify_all();
}

void WarmRunner::keep_servers(const std::stop_token& quit) {
  std::unique_lock lock(m_mutex);
  while (!quit.stop_requested()) {
    const bool idle = m_server && !m_busy;
    if (idle && m_idle_end && Clock::now() >= *m_idle_end) m_wanted.reset();
    // A server nobody wants any more, or one of other options than a run now wants, ends.
    if (idle && (!m_wanted || !same_server(m_server->options(), *m_wanted))) {
      auto ended = std::move(m_server);
      m_idle_end.reset();
      lock.unlock();
      ended.reset();
      lock.lock();
      m_changed.notify_all();
      continue;
    }
    if (m_wanted && !m_server && !m_start_failed) {
      const ServerOptions options = *m_wanted;
      lock.unlock();
      std::unique_ptr<LlamaServer> started;
      try {
        started = std::make_unique<LlamaServer>(options);
      } catch (const Error&) {
      }
      lock.lock();
      m_server = std::move(started);
      if (!m_server) {
        m_start_failed = true;
        m_wanted.reset();
      }
      m_changed.notify_all();
      continue;
    }
    const auto idle_end = m_idle_end;
    const auto changed = [&] {
      return m_wanted != std::nullopt && !m_server
                 ? !m_start_failed
                 : (m_server && !m_busy &&
                    (!m_wanted || m_idle_end != idle_end ||
                     !same_server(m_server->options(), *m_wanted)));
    };
    if (idle && idle_end) {
      m_changed.wait_until(lock, quit, *idle_end, changed);
    } else {
      m_changed.wait(lock, quit, changed);
    }
  }
  auto ended = std::move(m_server);
  lock.unlock();
}

QString WarmRunner::run(const ModelRequest& asked, std::stop_token stop) {
  // A run that falls back to one-shot after the server began must not say so twice.
  ModelRequest request = asked;
  if (asked.answer_started) {
    request.answer_started = [once = std::make_shared<std::once_flag>(),
                              told = asked.answer_started] { std::call_once(*once, told); };
  }
  if (keep_time() == std::chrono::milliseconds(0)) {
    release();
    return run_llama(request.prompt, request.schema, request.args, m_time_limit, stop,
                     request.answer_started);
  }
  validate_args(request.args);
  ready_model_status();
  if (stop.stop_requested()) throw StoppedError();
  const auto options = server_options();
  if (!options || !sampling_of(request.args)) {
    return run_llama(request.prompt, request.schema, request.args, m_time_limit, stop,
                     request.answer_started);
  }

  // The server has one slot: runs take turns, and a stop is heard while one waits for its turn.
  {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, stop, [&] { return !m_running; });
    if (stop.stop_requested()) throw StoppedError();
    m_running = true;
  }
  struct Turn {
    WarmRunner& runner;
    ~Turn() {
      {
        std::lock_guard lock(runner.m_mutex);
        runner.m_running = false;
      }
      runner.m_changed.notify_all();
    }
  } turn{*this};
  const auto deadline = Clock::now() + m_time_limit;
  const auto one_shot = [&] {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return run_llama(request.prompt, request.schema, request.args, std::max(left, 1ms), stop,
                     request.answer_started);
  };

  LlamaServer* server = acquire(*options);
  if (server == nullptr) {
    done(false);
    return one_shot();
  }
  bool fall_back = false;
  bool discard = false;
  QString answer;
  try {
    answer = run_on(*server, request, deadline, stop, fall_back, discard);
  } catch (...) {
    done(discard);
    throw;
  }
  done(discard);
  return fall_back ? one_shot() : answer;
}

QString WarmRunner::run_on(LlamaServer& server, const ModelRequest& request,
                           Clock::time_point deadline, const std::stop_token& stop, bool& fall_back,
                           bool& discard) {
  switch (server.wait_until_ready(deadline, stop)) {
    case LlamaServer::Load::Ready:
      break;
    case LlamaServer::Load::Ended:
      discard = fall_back = true;
      return {};
    case LlamaServer::Load::TimedOut:
      discard = true;
      throw Error(kTimedOut);
    case LlamaServer::Load::Stopped:
      throw StoppedError();  // the server goes on loading for the next run
  }

  Json body = *sampling_of(request.args);
  body["prompt"] = request.prompt.toStdString();
  try {
    body["json_schema"] = json::parse(request.schema.toStdString());
  } catch (const Error&) {
    fall_back = true;  // the one-shot run says what is wrong with it
    return {};
  }
  const auto state = prefix_state(server, request, deadline, stop);
  if (state) {
    const Json restore = {{"filename", state->toStdString()}};
    if (!answered(server.send("POST", "/slots/0?action=restore",
                              QByteArray::fromStdString(json::dump(restore)), deadline, stop))) {
      fall_back = true;
      discard = !server.running();
      return {};
    }
  }
  body["cache_prompt"] = state.has_value();
  // The model is loaded: from here on it reads the lines and answers.
  if (request.answer_started) request.answer_started();
  const HttpReply reply = server.send("POST", "/completion",
                                      QByteArray::fromStdString(json::dump(body)), deadline, stop);
  switch (reply.end) {
    case HttpReply::End::Answered:
      break;
    case HttpReply::End::Failed:
      discard = !server.running();
      fall_back = true;
      return {};
    case HttpReply::End::TimedOut:
      discard = true;
      throw Error(kTimedOut);
    case HttpReply::End::Stopped:
      // The slot would go on answering a request nobody waits for.
      discard = true;
      throw StoppedError();
  }
  if (reply.status != 200) {
    fall_back = true;
    return {};
  }
  try {
    const Json answer = json::parse(reply.body.toStdString());
    // What llama-completion prints: the answer, its end marker when the model ended it, and the
    // blank line of its closing log.
    QString out = QString::fromStdString(answer.at("content").get<std::string>());
    if (answer.value("stop_type", "") == "eos") out += QStringLiteral(" [end of text]\n");
    return out + QStringLiteral("\n\n");
  } catch (...) {
    fall_back = true;
    return {};
  }
}

}  // namespace vantu::llm
