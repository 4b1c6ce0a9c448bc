// Runs a helper program to its end and collects what it printed: the recognition tool and the model
// runner both go through here. Standard input is the null device; environment and working
// directory are inherited. A helper never outlives the process that started it: the kernel kills
// it when its parent dies, however the parent ends.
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
    Exited,          // ended by itself; exit_code holds its status
    Signalled,       // ended by a signal; signal holds its number
    TimedOut,        // killed because the time limit passed
    Stopped,         // killed because the caller abandoned the run
    OutputTooLarge,  // killed because its standard output passed the limit
  };
  End end = End::Exited;
  int exit_code = 0;
  int signal = 0;
  QByteArray out;
  // Standard error, whole when it is small; of a long one only its first and last
  // kProcessErrorKept bytes are kept, joined by one line feed.
  QByteArray err;
};

inline constexpr qint64 kProcessOutputLimit = 64 << 20;
inline constexpr qint64 kProcessErrorKept = 256 << 10;

// The program could not be started; the message is the operating system's text.
class ProcessStartError : public Error {
 public:
  using Error::Error;
};

// Runs the program and waits until it ends, the time limit passes, a stop is requested or its
// standard output passes `output_limit` bytes (each kills it). The program gets `environment`
// when given, this process's own otherwise. Throws ProcessStartError when it cannot be started.
// Blocks the calling thread, which the child is tied to; safe to call from several threads at once.
ProcessResult run_process(const QString& program, const QStringList& arguments,
                          std::chrono::milliseconds time_limit = std::chrono::hours(24 * 365),
                          const std::stop_token& stop = {},
                          const std::optional<QProcessEnvironment>& environment = std::nullopt,
                          qint64 output_limit = kProcessOutputLimit);

}  // namespace vantu
