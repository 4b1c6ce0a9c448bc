// Ctrl+C (and a termination request) as a stop request for long commands.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <stop_token>
#include <thread>

namespace vantu::cli {

// The signals are taken by a thread of their own, so the work sees an ordinary stop token and
// ends at its next check. Create it once, before any other thread starts.
class InterruptStop {
 public:
  InterruptStop() {
    sigemptyset(&m_signals);
    sigaddset(&m_signals, SIGINT);
    sigaddset(&m_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
    std::thread([this] {
      int signal = 0;
      if (sigwait(&m_signals, &signal) == 0) m_source.request_stop();
    }).detach();
  }
  std::stop_token token() const { return m_source.get_token(); }

 private:
  sigset_t m_signals;
  std::stop_source m_source;
};

}  // namespace vantu::cli
