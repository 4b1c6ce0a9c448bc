/*
 * Wraps a runner so that a copy of each request carries an extra callback announcing the second
 * stage, while the first is announced just before delegating.
 */
#include "core/llm/model_stage.h"

#include <utility>

namespace vantu::llm {

const char* stage_name(ModelStage stage) {
  return stage == ModelStage::LoadingModel ? "loading-model" : "laying-out";
}

StageReportingRunner::StageReportingRunner(ModelRunner& inner,
                                           std::function<void(ModelStage)> report)
    : m_inner(inner), m_report(std::move(report)) {}

QString StageReportingRunner::run(const ModelRequest& request, std::stop_token stop) {
  ModelRequest reported = request;
  // The caller's callback is kept and runs first; capturing `this` means the wrapper must outlive
  // the run.
  reported.answer_started = [this, earlier = request.answer_started] {
    if (earlier) earlier();
    m_report(ModelStage::LayingOut);
  };
  m_report(ModelStage::LoadingModel);
  return m_inner.run(reported, std::move(stop));
}

}  // namespace vantu::llm
