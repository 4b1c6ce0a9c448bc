#include "core/base/process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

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

// Runs in the child between fork and exec. The kernel sends SIGKILL when the thread that started
// the child ends, which run_process only does after the child is gone, or when the whole parent
// dies; a parent that died before the request was made is noticed by its changed pid.
void tie_to_parent(pid_t parent) {
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
}

// Standard error as it arrives, bounded: its head is kept whole, its tail as a sliding window.
class BoundedError {
 public:
  void append(const QByteArray& bytes) {
    const qint64 room = kProcessErrorKept - m_head.size();
    m_head.append(bytes.left(room));
    if (bytes.size() > room) {
      m_tail.append(bytes.mid(room));
      if (m_tail.size() > 2 * kProcessErrorKept) {
        m_tail.remove(0, m_tail.size() - kProcessErrorKept);
        m_cut = true;
      }
    }
  }
  QByteArray take() const {
    if (!m_cut && m_tail.size() <= kProcessErrorKept) return m_head + m_tail;
    return m_head + '\n' + m_tail.right(kProcessErrorKept);
  }

 private:
  QByteArray m_head;
  QByteArray m_tail;
  bool m_cut = false;
};

}  // namespace

ProcessResult run_process(const QString& program, const QStringList& arguments,
                          std::chrono::milliseconds time_limit, const std::stop_token& stop,
                          const std::optional<QProcessEnvironment>& environment,
                          qint64 output_limit) {
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  QProcess process;
  if (environment) process.setProcessEnvironment(*environment);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setChildProcessModifier([parent = ::getpid()] { tie_to_parent(parent); });
  process.start(program, arguments, QIODevice::ReadOnly);
  if (!process.waitForStarted(-1)) throw ProcessStartError(start_failure_text(process));

  ProcessResult result;
  BoundedError err;
  auto drain = [&] {
    result.out.append(process.readAllStandardOutput());
    err.append(process.readAllStandardError());
  };
  auto end_as = [&](ProcessResult::End end) {
    process.kill();
    process.waitForFinished(-1);
    result.end = end;
  };
  while (!process.waitForFinished(static_cast<int>(kPollInterval.count()))) {
    if (process.state() == QProcess::NotRunning) break;
    drain();
    if (result.out.size() > output_limit) {
      end_as(ProcessResult::End::OutputTooLarge);
      break;
    }
    const bool late = std::chrono::steady_clock::now() >= deadline;
    if (late || stop.stop_requested()) {
      end_as(late ? ProcessResult::End::TimedOut : ProcessResult::End::Stopped);
      break;
    }
  }
  drain();
  result.err = err.take();
  if (result.end == ProcessResult::End::Exited && result.out.size() > output_limit) {
    result.end = ProcessResult::End::OutputTooLarge;
  }
  if (result.end == ProcessResult::End::OutputTooLarge) result.out.truncate(output_limit);
  if (result.end == ProcessResult::End::Exited) {
    if (process.exitStatus() == QProcess::CrashExit) {
      // QProcess keeps the number of the signal that ended a crashed child as its exit code.
      result.end = ProcessResult::End::Signalled;
      result.signal = process.exitCode();
    } else {
      result.exit_code = process.exitCode();
    }
  }
  return result;
}

}  // namespace vantu
