// The runner that keeps the model loaded between runs: llama.cpp's llama-server (beside the
// executable, or whatever VANTU_LLAMA_SERVER_BIN names), started on first need (or by prepare)
// with the model, the context of kContextSize tokens, runner_threads() threads and one slot, so
// that its answers are those of a one-shot run token for token (see llama_server.h for how only
// the user can reach it).
//
// A request's fixed part (ModelRequest::prefix) is evaluated once per model and kept on disk
// (prefix_state.h): its first whole batches of tokens are evaluated alone and the slot saved the
// first time; every later run restores that slot and sends the whole prompt, so the server
// evaluates only the rest, in the same batches as a one-shot run. A slot is restored before every
// run, so that nothing of an earlier run is reused.
//
// The run's contract is run_llama's (run_llama.h), on both paths: the arguments must pass
// validate_args, the model must be ready ("The on-device model is not installed yet."), a run has
// 180 seconds (loading included) and then fails with "Structuring took too long and was stopped.",
// a stop gives StoppedError ("Stopped. Nothing was copied."). A server that was stopped or took
// too long in the middle of an answer is killed (the next run starts another). A server that
// cannot start, ends while loading, breaks the connection or refuses the request, and a request
// the server cannot take as asked (another context size), run one-shot instead, with what is left
// of the 180 seconds: their failures are run_llama's messages.
//
// The server ends `keep()` after the last run ends (kept while a run goes on; asked again at the
// end of each run), at release(), with this object, and with the process however it ends (the
// kernel kills it with the thread that started it, which lives as long as this object). When it
// ends, its memory goes back to the system.
//
// Threading: run() may be called from any thread; runs through the server go one at a time (it
// has one slot), a second waits for the first (a stop ends the wait); one-shot runs of "never" go
// on at once. prepare() and release() return at once. The server is
// started and ended by a thread of this object's own.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/llm/llama_server.h"
#include "core/llm/model_runner.h"
#include "core/llm/run_llama.h"

namespace vantu::llm {

class WarmRunner final : public ModelRunner {
 public:
  // `time_limit` is the limit of one run (kRunLimit but in tests).
  explicit WarmRunner(KeepLoaded keep, std::chrono::milliseconds time_limit = kRunLimit);
  ~WarmRunner() override;
  WarmRunner(const WarmRunner&) = delete;
  WarmRunner& operator=(const WarmRunner&) = delete;

  QString run(const ModelRequest& request, std::stop_token stop) override;

  // Starts the server loading unless it runs already, the model is kept for no time or the model
  // is not ready. Returns at once.
  void prepare();
  // Ends the server, if any, once the run in progress (if any) is over. Returns at once.
  void release();
  // Changes how long the model is kept; the next run's end asks it.
  void set_keep(KeepLoaded keep);

  // The server's process id while one runs (started or loading).
  std::optional<pid_t> server_pid() const;
  // Whether a server was started and no run has yet found it loaded: a run now waits for it.
  bool loading() const;

 private:
  struct Outcome;
  std::optional<std::chrono::milliseconds> keep_time() const;
  std::optional<ServerOptions> server_options() const;
  // Wants a server of these options and waits until the keeper made one (or failed to).
  LlamaServer* acquire(const ServerOptions& options);
  // The run is over: the server stays for the keep time, or goes at once when `discard`.
  void done(bool discard);
  QString run_on(LlamaServer& server, const ModelRequest& request,
                 std::chrono::steady_clock::time_point deadline, const std::stop_token& stop,
                 bool& fall_back, bool& discard);
  void keep_servers(const std::stop_token& quit);

  mutable std::mutex m_mutex;
  std::condition_variable_any m_changed;
  KeepLoaded m_keep;
  std::chrono::milliseconds m_time_limit;
  std::optional<ServerOptions> m_wanted;  // what the next server is started with
  std::unique_ptr<LlamaServer> m_server;
  bool m_start_failed = false;
  bool m_busy = false;
  std::optional<std::chrono::steady_clock::time_point> m_idle_end;
  bool m_running = false;  // a run has the server's one slot
  std::jthread m_keeper;   // last: it starts in the constructor and ends first
};

}  // namespace vantu::llm
