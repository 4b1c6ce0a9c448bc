#include "core/llm/run_llama.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>
#include <atomic>

#include "core/base/errors.h"
#include "core/base/files.h"
#include "core/base/paths.h"
#include "core/base/process.h"
#include "core/base/text.h"
#include "core/llm/manifest.h"
#include "core/llm/model_status.h"
#include "core/llm/validate_args.h"

namespace vantu::llm {
namespace {

// Names the temporary files of each run, together with the process id.
std::atomic<std::size_t> RUN_COUNTER{0};

// VANTU_LLAMA_BIN when set to valid UTF-8, used unchanged; otherwise llama-completion beside the
// running executable.
QString runner_program() {
  if (qEnvironmentVariableIsSet("VANTU_LLAMA_BIN")) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString program = decoder(qgetenv("VANTU_LLAMA_BIN"));
    if (!decoder.hasError()) return program;
  }
  try {
    return paths::beside_executable("llama-completion");
  } catch (const Error& e) {
    throw Error("The model runtime is missing: " + e.message());
  }
}

// The last line of a runner's standard error: a final LF or CRLF ends the last line rather than
// starting an empty one; empty output gives an empty line.
QString last_line(const QByteArray& err) {
  QString text = text::from_utf8_lossy(err);
  if (text.endsWith(QLatin1String("\r\n"))) {
    text.chop(2);
  } else if (text.endsWith('\n')) {
    text.chop(1);
  }
  return text.mid(text.lastIndexOf('\n') + 1);
}

[[noreturn]] void throw_stopped() { throw Error("Stopped. Nothing was copied.", kRunStoppedCode); }

}  // namespace

QString run_llama(const QString& prompt, const QString& schema, const QStringList& args,
                  std::chrono::milliseconds time_limit, std::stop_token stop) {
  validate_args(args);
  if (model_status().state != "ready") throw Error("The on-device model is not installed yet.");
  const QString model = model_path(model_dir(), manifest());
  // A run stopped before it began never starts the runner.
  if (stop.stop_requested()) throw_stopped();

  const QString dir = paths::cache_dir() + "/llama";
  paths::make_dirs(dir);
  const QString run = QString("%1-%2").arg(QCoreApplication::applicationPid()).arg(RUN_COUNTER++);
  const QString prompt_path = dir + "/prompt-" + run + ".txt";
  const QString schema_path = dir + "/schema-" + run + ".json";

  // Both files go when the run ends, however it ends: the prompt file first, then the schema file.
  // They carry captured text, so only the user may read them.
  const auto remove_files = qScopeGuard([&] {
    QFile::remove(prompt_path);
    QFile::remove(schema_path);
  });
  files::write_file(prompt_path, prompt.toUtf8(), 0600);
  files::write_file(schema_path, schema.toUtf8(), 0600);

  const QStringList command =
      QStringList{"-m", model, "-f", prompt_path, "-jf", schema_path} + args;
  const QString program = runner_program();
  ProcessResult result;
  try {
    result = run_process(program, command, time_limit, stop);
  } catch (const ProcessStartError& e) {
    throw Error("cannot start the model runtime: " + e.message());
  }
  switch (result.end) {
    case ProcessResult::End::Exited:
      if (result.exit_code == 0) return text::from_utf8_lossy(result.out);
      [[fallthrough]];
    case ProcessResult::End::Signalled:
      throw Error("The model runtime stopped: " + last_line(result.err).toStdString());
    case ProcessResult::End::TimedOut:
      throw Error("Structuring took too long and was stopped.");
    case ProcessResult::End::Stopped:
      break;
  }
  throw_stopped();
}

}  // namespace vantu::llm
