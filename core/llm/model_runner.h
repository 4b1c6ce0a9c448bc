// The one seam between the system and the on-device model. Every model run (the layout of a
// capture, a document's chunks, each request of the cleaners) is one ModelRequest handed to a
// ModelRunner. The app and vantu-cli take theirs from model_runner(), the one place that chooses
// how requests reach the model; tests hand a fake of their own to the code they check
// (tests/support/fake_runner.h).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>

namespace vantu::llm {

// One model run: the complete chat text, the JSON schema that constrains the answer (compact
// JSON) and the runner's sampling arguments. Built by structure::buildModelRequest.
struct ModelRequest {
  QString prompt;
  QString schema;
  QStringList args;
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

// The runner the app and vantu-cli run every request through. Lives for the whole process;
// thread-safe.
ModelRunner& model_runner();

}  // namespace vantu::llm
