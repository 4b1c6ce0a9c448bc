/*
 * Routes the public functions to one shared WarmRunner, built at first use with an empty
 * KeepLoaded that keep_model_loaded can replace; OneShotRunner goes straight to run_llama instead.
 */
#include "core/llm/model_runner.h"

#include "core/llm/run_llama.h"
#include "core/llm/warm_runner.h"

namespace vantu::llm {
namespace {

WarmRunner& warm_runner() {
  static WarmRunner runner{KeepLoaded{}};
  return runner;
}

}  // namespace

QString OneShotRunner::run(const ModelRequest& request, std::stop_token stop) {
  // The request's prefix is not passed on, since nothing stays evaluated between one-shot runs.
  return run_llama(request.prompt, request.schema, request.args, kRunLimit, stop,
                   request.answer_started);
}

ModelRunner& model_runner() { return warm_runner(); }

void keep_model_loaded(KeepLoaded keep) { warm_runner().set_keep(std::move(keep)); }

void prepare_model() { warm_runner().prepare(); }

bool model_loading() { return warm_runner().loading(); }

void release_model() { warm_runner().release(); }

}  // namespace vantu::llm
