#include "core/llm/run_llama.h"

#include <string.h>

#include <QStringDecoder>
#include <optional>

#include "core/base/errors.h"
#include "core/base/paths.h"
#include "core/base/process.h"
#include "core/base/scratch_file.h"
#include "core/base/text.h"
#include "core/llm/manifest.h"
#include "core/llm/model_status.h"
#include "core/llm/runner_failure.h"
#include "core/llm/runner_threads.h"
#include "core/llm/validate_args.h"

namespace vantu::llm {
namespace {

// VANTU_LLAMA_BIN when set to valid UTF-8, used unchanged; otherwise llama-completion beside the
// running executable. An empty value counts as unset, as a shell's "VANTU_LLAMA_BIN=" means.
QString runner_program() {
  if (!qEnvironmentVariableIsEmpty("VANTU_LLAMA_BIN")) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString program = decoder(qgetenv("VANTU_LLAMA_BIN"));
    if (!decoder.hasError()) return program;
  }
  try {
    return paths::helper("llama-completion");
  } catch (const Error& e) {
    throw Error("The model runtime is missing: " + e.message());
  }
}

// A runner ended by a signal usually wrote nothing about it (the kernel's out-of-memory killer, a
// user's kill); what it logged last is then only the step it was at.
QString signal_reason(const ProcessResult& result) {
  if (const auto logged = runner_logged_error(result.err)) return *logged;
  return QStringLiteral("it was ended by signal %1 (%2)")
      .arg(result.signal)
      .arg(QString::fromLocal8Bit(::strsignal(result.signal)));
}

}  // namespace

QString run_llama(const QString& prompt, const QString& schema, const QStringList& args,
                  std::chrono::milliseconds time_limit, const std::stop_token& stop,
                  const std::function<void()>& answer_started) {
  validate_args(args);
  ready_model_status();
  const QString model = model_path(model_dir(), manifest());
  // A run stopped before it began never starts the runner.
  if (stop.stop_requested()) throw StoppedError();

  // Both files go when the run ends, however it ends: the prompt file first, then the schema file
  // (destroyed in the reverse order of declaration, written prompt first).
  const QString dir = scratch_dir("llama");
  remove_abandoned_scratch_files(dir);
  std::optional<ScratchFile> schema_file;
  // llama.cpp's reader drops one final line feed of the prompt file; the one added here is that
  // one, so the model sees the prompt exactly, chat template's last line feed included.
  const ScratchFile prompt_file(dir, "prompt-", ".txt", prompt.toUtf8() + '\n');
  schema_file.emplace(dir, "schema-", ".json", schema.toUtf8());

  const QStringList command = QStringList{"-m",  model,
                                          "-f",  prompt_file.path(),
                                          "-jf", schema_file->path(),
                                          "-t",  QString::number(runner_threads())} +
                              args;
  const QString program = runner_program();
  ProcessResult result;
  try {
    result =
        run_process(program, command, time_limit, stop, std::nullopt, kAnswerLimit, answer_started);
  } catch (const ProcessStartError& e) {
    throw Error("cannot start the model runtime: " + e.message());
  }
  switch (result.end) {
    case ProcessResult::End::Exited:
      if (result.exit_code == 0) return text::from_utf8_lossy(result.out);
      throw Error("The model runtime stopped: " + runner_failure_reason(result.err).toStdString());
    case ProcessResult::End::Signalled:
      throw Error("The model runtime stopped: " + signal_reason(result).toStdString());
    case ProcessResult::End::OutputTooLarge:
      throw Error("The model runtime stopped: its answer passed " +
                  std::to_string(kAnswerLimit >> 20) + " MB");
    case ProcessResult::End::TimedOut:
      throw Error("Structuring took too long and was stopped.");
    case ProcessResult::End::Stopped:
      break;
  }
  throw StoppedError();
}

}  // namespace vantu::llm
