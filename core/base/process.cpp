/*
 * Runs one child process synchronously, waking at short intervals to check the deadline and the
 * stop token. However the run ends, the output collected so far is returned with the reason for
 * the end; only a failed start throws.
 */
#include "core/base/process.h"

#include <QProcess>

namespace vantu {
namespace {

constexpr std::chrono::milliseconds kPollInterval{25};

// QProcess words its start failure as "execvp: <text>"; the caller wants the system's text alone.
std::string start_failure_text(const QProcess& process) {
  // "execvp: No such file or directory" loses its first word; a text with a space before the colon
  // is kept whole.
  QString text = process.errorString();
  if (const auto colon = text.indexOf(": "); colon >= 0 && !text.left(colon).contains(' ')) {
    text = text.mid(colon + 2);
  }
  return text.toStdString();
}

}  // namespace

ProcessResult run_process(const QString& program, const QStringList& arguments,
                          std::chrono::milliseconds time_limit, std::stop_token stop,
                          const std::optional<QProcessEnvironment>& environment) {
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  QProcess process;
  if (environment) process.setProcessEnvironment(*environment);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments, QIODevice::ReadOnly);
  if (!process.waitForStarted(-1)) throw ProcessStartError(start_failure_text(process));

  ProcessResult result;
  while (!process.waitForFinished(static_cast<int>(kPollInterval.count()))) {
    // waitForFinished also returns false when the process has already ended, so the state tells
    // that from a poll that ran out.
    if (process.state() == QProcess::NotRunning) break;
    const bool late = std::chrono::steady_clock::now() >= deadline;
    if (late || stop.stop_requested()) {
      process.kill();
      // Waiting after the kill lets the child be reaped before its remaining output is read.
      process.waitForFinished(-1);
      result.end = late ? ProcessResult::End::TimedOut : ProcessResult::End::Stopped;
      break;
    }
  }
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  // A killed child also reports CrashExit, so an end set in the loop must not be overwritten.
  if (result.end == ProcessResult::End::Exited) {
    if (process.exitStatus() == QProcess::CrashExit) {
      result.end = ProcessResult::End::Signalled;
    } else {
      result.exit_code = process.exitCode();
    }
  }
  return result;
}

}  // namespace vantu
