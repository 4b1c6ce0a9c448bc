// Runs one prompt against the on-device model. The outside runner program (llama.cpp's
// llama-completion, or whatever VANTU_LLAMA_BIN names) gets the model, the prompt and the JSON
// schema that constrains its answer as files, the thread count (runner_threads.h), plus the
// caller's sampling arguments; what it prints is the answer. The prompt and schema files live under
// <cache dir>/llama only for one run; files that a killed process left there are removed by the
// next run, and a runner dies with the process that started it.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <stop_token>

namespace vantu::llm {

// How long one run may take before the runner is killed.
inline constexpr std::chrono::milliseconds kRunLimit = std::chrono::seconds(180);

// The most a runner may print; an answer of the longest request allowed stays far below it.
inline constexpr qint64 kAnswerLimit = 8 << 20;

// Runs the runner once and returns its standard output decoded as UTF-8 (invalid bytes replaced),
// untrimmed. `args` must pass validate_args; the model must be "ready".
// Throws Error with the message the user sees: an argument refused, "The on-device model is not
// installed yet.", a directory or file error, "The model runtime is missing: ...", "cannot start
// the model runtime: ...", "The model runtime stopped: <reason>" (the error the runner logged, see
// runner_failure.h, or for a runner ended by a signal without logging one "it was ended by signal
// <n> (<name>)", or "its answer passed 8 MB"), "Structuring took too long and was stopped." after
// `time_limit`, or StoppedError ("Stopped. Nothing was copied.") when `stop` is requested (the
// runner is killed in both cases, and never started when the stop came first). Blocks the calling
// thread; several runs may go on at once. `answer_started`, when given, is called once on the
// calling thread when the runner prints the first piece of its answer.
QString run_llama(const QString& prompt, const QString& schema, const QStringList& args,
                  std::chrono::milliseconds time_limit = kRunLimit,
                  const std::stop_token& stop = {},
                  const std::function<void()>& answer_started = {});

}  // namespace vantu::llm
