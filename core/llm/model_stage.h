// What a model run is busy with, for the screens to say while they wait: first the model is
// loaded and reads the prompt (with a one-shot runner, most of the wait), then it writes its
// answer, the layout of the lines.
#pragma once

#include <functional>

#include "core/llm/model_runner.h"

namespace vantu::llm {

enum class ModelStage { LoadingModel, LayingOut };

// "loading-model", "laying-out": the names the pages receive.
const char* stage_name(ModelStage stage);

// Runs every request through `inner` and tells `report` each stage as it begins: LoadingModel as
// a run starts, LayingOut when its answer begins (only if `inner` says so through the request's
// answer_started). `report` is called on the running thread. Runs may overlap as `inner` allows.
class StageReportingRunner final : public ModelRunner {
 public:
  StageReportingRunner(ModelRunner& inner, std::function<void(ModelStage)> report);
  QString run(const ModelRequest& request, std::stop_token stop) override;

 private:
  ModelRunner& m_inner;
  std::function<void(ModelStage)> m_report;
};

}  // namespace vantu::llm
