// Ctrl+C (and a termination request) as a stop request for long commands.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <memory>
#include <stop_token>
#include <thread>

namespace vantu::cli {

// The signals are taken by a thread of their own, so the work sees an ordinary stop token and
// ends at its next check. Create it once, before any other thread starts.
class InterruptStop {
 public:
  InterruptStop() {
    sigemptyset(&m_state->signals);
    sigaddset(&m_state->signals, SIGINT);
    sigaddset(&m_state->signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &m_state->signals, nullptr);
    // The waiting thread shares the state, so a signal arriving as the command returns finds it.
    std::thread([state = m_state] {
      int signal = 0;
      if (sigwait(&state->signals, &signal) == 0) state->source.request_stop();
    }).detach();
  }
  std::stop_token token() const { return m_state->source.get_token(); }

 private:
  struct State {
    sigset_t signals;
    std::stop_source source;
  };
  std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace vantu::cli
