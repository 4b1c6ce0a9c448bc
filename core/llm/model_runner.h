// The one seam between the system and the on-device model. Every model run (the layout of a
// capture, a document's chunks, each request of the cleaners) is one ModelRequest handed to a
// ModelRunner. The app and vantu-cli take theirs from model_runner(), the one place that chooses
// how requests reach the model; tests hand a fake of their own to the code they check
// (tests/support/fake_runner.h).
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace vantu::llm {

// The context every request runs in, in tokens.
inline constexpr int kContextSize = 8192;

// One model run: the complete chat text, the JSON schema that constrains the answer (compact
// JSON) and the runner's sampling arguments. Built by structure::buildModelRequest. `prefix` is
// how many characters at the start of `prompt` are the same in every request of its kind (the
// instructions before what the request is about); a runner may keep that part evaluated, and the
// answer is the same either way.
struct ModelRequest {
  QString prompt;
  QString schema;
  QStringList args;
  qsizetype prefix = 0;
  // Optional: called at most once, on the running thread, when the model has loaded, read the
  // prompt and begun its answer (its first piece has arrived), so the caller can tell the wait
  // for the model from the answer being written. No part of the request the model sees.
  std::function<void()> answer_started = {};
};

class ModelRunner {
 public:
  virtual ~ModelRunner() = default;

  // Runs the request once and gives what the model answered, untrimmed. Throws Error with the
  // message the user sees, and StoppedError once `stop` is requested before or during the run.
  // Blocks the calling thread; an implementation says whether runs may overlap.
  virtual QString run(const ModelRequest& request, std::stop_token stop) = 0;
};

// Each request runs a runner process of its own (run_llama, with its time limit). Stateless:
// runs may go on at once from several threads.
class OneShotRunner final : public ModelRunner {
 public:
  QString run(const ModelRequest& request, std::stop_token stop) override;
};

// How long the model stays loaded after a run: nothing for as long as the process lives, zero for
// not at all (every run one-shot). Asked at the end of every run.
using KeepLoaded = std::function<std::optional<std::chrono::milliseconds>()>;

// The runner the app and vantu-cli run every request through (warm_runner.h), one-shot until
// keep_model_loaded says otherwise. Lives for the whole process; thread-safe.
ModelRunner& model_runner();

// Makes model_runner() keep the model loaded as `keep` says. The app calls it once at start;
// vantu-cli, a short-lived process, never does and runs every request one-shot.
void keep_model_loaded(KeepLoaded keep);

// Starts loading the model for the next run, unless the model is kept loaded for no time or is not
// ready; returns at once. The capture overlay's opening calls it, so the model loads while the user
// is still selecting.
void prepare_model();

// Whether the model is being loaded (started ahead or for a run, and no run has yet found it
// loaded): a screen's "loading the model" while a run waits. Thread-safe.
bool model_loading();

// Ends the loaded model now (the model was removed, or the setting became "never"). Thread-safe.
void release_model();

}  // namespace vantu::llm
