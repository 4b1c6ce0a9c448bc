// Runs a helper program to its end and collects what it printed: the recognition tool and the model
// runner both go through here. Standard input is the null device; environment and working
// directory are inherited.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <stop_token>

#include "core/base/errors.h"

namespace vantu {

struct ProcessResult {
  enum class End {
    Exited,     // ended by itself; exit_code holds its status
    Signalled,  // ended by a signal
    TimedOut,   // killed because the time limit passed
    Stopped,    // killed because the caller abandoned the run
  };
  End end = End::Exited;
  int exit_code = 0;
  QByteArray out;
  QByteArray err;
};

// The program could not be started; the message is the operating system's text.
class ProcessStartError : public Error {
 public:
  using Error::Error;
};

// Runs the program and waits until it ends, the time limit passes or a stop is requested (both
// kill it). The program gets `environment` when given, this process's own otherwise. Throws
// ProcessStartError when it cannot be started. Blocks the calling thread; safe to call from several
// threads at once.
ProcessResult run_process(const QString& program, const QStringList& arguments,
                          std::chrono::milliseconds time_limit = std::chrono::hours(24 * 365),
                          std::stop_token stop = {},
                          const std::optional<QProcessEnvironment>& environment = std::nullopt);

}  // namespace vantu
