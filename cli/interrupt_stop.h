// Ctrl+C (and a termination request) as a stop request for long commands.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <memory>
#include <stop_token>
#include <thread>

namespace vantu::cli {

// At first a signal only marks the request, and poll(), called between steps of the work (pages
// of a document), turns it into the stop. watch() hands the signals to a thread of their own, so
// that a stop reaches work that waits on another program (the model, a long recognition) at once.
// A command that only reads starts no thread: once a process has a second one, every allocation
// takes a lock, and reading a long PDF, which allocates for each character, took 5 to 10% longer.
// Create it once, before any other thread starts.
class InterruptStop {
 public:
  InterruptStop() {
    struct sigaction action {};
    action.sa_handler = [](int) { s_signalled = true; };
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
  }
  InterruptStop(const InterruptStop&) = delete;
  InterruptStop& operator=(const InterruptStop&) = delete;

  std::stop_token token() const { return m_state->source.get_token(); }

  // Turns a signal that has arrived into the stop request. Main thread.
  void poll() const {
    if (s_signalled) m_state->source.request_stop();
  }

  // From now on a signal stops the work at once. The first call blocks the signals and starts the
  // thread that waits for them; later calls do nothing. Main thread.
  void watch() {
    if (m_watching) return;
    m_watching = true;
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    poll();  // a signal that came before the block
    // The waiting thread shares the state, so a signal arriving as the command returns finds it.
    std::thread([state = m_state, signals] {
      int signal = 0;
      if (sigwait(&signals, &signal) == 0) state->source.request_stop();
    }).detach();
  }

 private:
  struct State {
    std::stop_source source;
  };
  static_assert(std::atomic<bool>::is_always_lock_free);
  inline static std::atomic<bool> s_signalled = false;

  std::shared_ptr<State> m_state = std::make_shared<State>();
  bool m_watching = false;
};

}  // namespace vantu::cli
