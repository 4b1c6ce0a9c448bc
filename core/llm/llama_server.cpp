/*
 * Starts a model server as a child process and talks to it over a Unix socket in a private
 * directory. The constructor makes the directory and the log, prepares the arguments and forks;
 * wait_until_ready then polls until the server reports health, after which send carries the
 * requests. m_status links the rest: it stays -1 until the child is reaped, and running(),
 * failure() and the destructor rely on it so that the child is waited for only once.
 */
#include "core/llm/llama_server.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <thread>
#include <vector>

#include "core/base/errors.h"
#include "core/base/paths.h"
#include "core/llm/runner_failure.h"

extern char** environ;

namespace vantu::llm {
namespace {

using namespace std::chrono_literals;

std::string system_text() { return ::strerror(errno); }

// The child's side between fork and exec: only calls that are safe after a fork. The kernel
// kills the server when the thread that forked it ends; a parent gone before the request was made
// is noticed by the changed parent id. Files it makes (the socket, saved slots) are the user's
// alone.
[[noreturn]] void exec_server(const std::vector<char*>& argv, int log_fd, pid_t parent) {
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
  ::umask(0177);
  const int null_fd = ::open("/dev/null", O_RDONLY);
  // The copies made by dup2 stay open across exec, while the log's own descriptor is closed with
  // all others from 3 up.
  if (null_fd < 0 || ::dup2(null_fd, 0) < 0 || ::dup2(log_fd, 1) < 0 || ::dup2(log_fd, 2) < 0) {
    ::_exit(127);
  }
  ::close_range(3, ~0U, 0);
  ::execve(argv[0], argv.data(), environ);
  ::_exit(127);
}

QString signal_text(int signal) {
  return QStringLiteral("it was ended by signal %1 (%2)")
      .arg(signal)
      .arg(QString::fromLocal8Bit(::strsignal(signal)));
}

}  // namespace

QString server_runtime_dir() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) return runtime + "/" + paths::kAppId;
  return QDir::tempPath() + "/" + paths::kAppId + "-" + QString::number(::getuid());
}

LlamaServer::LlamaServer(ServerOptions options) : m_options(std::move(options)) {
  const QString base = server_runtime_dir();
  paths::make_private_dir(base);
  // mkdtemp writes the chosen name over the six X's in this buffer, so the path is read from it
  // only afterwards.
  QByteArray dir_template = QFile::encodeName(base + "/llama-XXXXXX");
  if (::mkdtemp(dir_template.data()) == nullptr) {
    throw Error("cannot make the model runtime's folder: " + system_text());
  }
  m_dir = QFile::decodeName(dir_template);
  m_socket = m_dir + "/llama.sock";
  m_log = m_dir + "/server.log";
  const int log_fd =
      ::open(QFile::encodeName(m_log).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (log_fd < 0) {
    // The text is taken before the cleanup, whose own calls may change errno.
    const std::string why = system_text();
    QDir(m_dir).removeRecursively();
    throw Error("cannot make the model runtime's log: " + why);
  }

  const QStringList arguments = {
      m_options.program, "-m", m_options.model, "--host", m_socket, "-c",
      QString::number(m_options.context), "-t", QString::number(m_options.threads),
      // One slot: its answers are those of a one-shot run. No prompt cache in memory and no
      // checkpoints: the slot holds exactly what was restored or evaluated for the request.
      "-np", "1", "--cache-ram", "0", "--no-cache-idle-slots", "--ctx-checkpoints", "0",
      "--slot-save-path", m_options.state_dir, "--no-warmup"};
  // Owns the text that argv points into, so it must stay unchanged until the fork. Both lists are
  // built beforehand because allocating memory in the child could hang if another thread held the
  // allocator's lock.
  std::vector<QByteArray> bytes;
  bytes.reserve(arguments.size());
  for (const QString& argument : arguments) bytes.push_back(QFile::encodeName(argument));
  std::vector<char*> argv;
  for (QByteArray& argument : bytes) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // Read before the fork, so the child can tell whether its parent is still the same.
  const pid_t parent = ::getpid();
  m_pid = ::fork();
  if (m_pid == 0) exec_server(argv, log_fd, parent);
  // Saved before close can change errno; it has a meaning only when fork failed.
  const std::string why = system_text();
  ::close(log_fd);
  if (m_pid < 0) {
    QDir(m_dir).removeRecursively();
    throw Error("cannot start the model runtime: " + why);
  }
}

LlamaServer::~LlamaServer() {
  // A reaped child's id may already belong to another process, so the signal goes out only while
  // the status is unset.
  if (m_status < 0) {
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
    }
  }
  QDir(m_dir).removeRecursively();
}

bool LlamaServer::running() const {
  if (m_status >= 0) return false;
  int status = 0;
  // Gives 0 while the child runs. Once it has ended, this call reaps it, and the status must be
  // kept because it cannot be fetched again.
  if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_status = status;
    return false;
  }
  return true;
}

LlamaServer::Load LlamaServer::wait_until_ready(std::chrono::steady_clock::time_point deadline,
                                                const std::stop_token& stop) const {
  if (m_ready) return Load::Ready;
  for (;;) {
    // The process is checked first, so a server that died is reported as Ended even when the stop
    // or the deadline has come too.
    if (!running()) return Load::Ended;
    if (stop.stop_requested()) return Load::Stopped;
    if (std::chrono::steady_clock::now() >= deadline) return Load::TimedOut;
    if (QFile::exists(m_socket)) {
      // One probe gets at most 5 seconds and never more than the time left: with 2 seconds to go
      // it ends after 2. Any answer but 200 leads to another round.
      const HttpReply reply = send("GET", "/health", {},
                                   std::min(deadline, std::chrono::steady_clock::now() + 5s), stop);
      if (reply.end == HttpReply::End::Answered && reply.status == 200) {
        m_ready = true;
        return Load::Ready;
      }
    }
    std::this_thread::sleep_for(50ms);
  }
}

HttpReply LlamaServer::send(const char* method, const QByteArray& target, const QByteArray& body,
                            std::chrono::steady_clock::time_point deadline,
                            const std::stop_token& stop) const {
  return http_over_unix_socket(m_socket, method, target, body, deadline, stop);
}

QString LlamaServer::failure() const {
  QFile log(m_log);
  QByteArray err;
  if (log.open(QIODevice::ReadOnly)) {
    // Only the last 262,144 bytes are read: a log of 300,000 bytes is read from offset 37,856.
    const qint64 kept = 256 << 10;
    if (log.size() > kept) log.seek(log.size() - kept);
    err = log.readAll();
  }
  // running() has to come first, as it fills in m_status when the child has just ended. An error
  // in the log is preferred to the bare signal.
  if (!running() && WIFSIGNALED(m_status)) {
    if (const auto logged = runner_logged_error(err)) return *logged;
    return signal_text(WTERMSIG(m_status));
  }
  return runner_failure_reason(err);
}

}  // namespace vantu::llm
