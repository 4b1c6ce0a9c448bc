#include "core/llm/model_runner.h"

#include "core/llm/run_llama.h"

namespace vantu::llm {

QString OneShotRunner::run(const ModelRequest& request, std::stop_token stop) {
  return run_llama(request.prompt, request.schema, request.args, kRunLimit, stop,
                   request.answer_started);
}

ModelRunner& model_runner() {
  static OneShotRunner runner;
  return runner;
}

}  // namespace vantu::llm
