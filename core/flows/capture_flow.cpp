/*
 * Carries one capture from recognised text to a stored record. read_and_structure runs recognition
 * and then the model on the calling thread, and translates the model's stages into the capture's
 * own. keep_capture stores a part before it touches the clipboard, so a refused copy costs no
 * capture, and writes the outcome last, under a single settings key that the next capture
 * overwrites.
 */
#include "core/flows/capture_flow.h"

#include <optional>

#include "core/base/errors.h"
#include "core/base/platform.h"
#include "core/llm/model_stage.h"
#include "core/llm/model_status.h"
#include "core/store/captures.h"
#include "core/store/copy.h"
#include "core/store/settings.h"
#include "core/structure/structuring.h"

namespace vantu::flows {
namespace {

// The copy of a capture just saved, and what "lastAutoCopy" says of it.
store::LastAutoCopy copy_saved(store::Database& db, std::int64_t id, structure::Format format,
                               store::Clipboard& clipboard) {
  std::optional<store::CaptureRecord> record;
  // A read that throws Error and a record that is not there both leave `record` empty, so both end
  // as "error" below.
  try {
    record = store::getCapture(db, id);
  } catch (const Error&) {
  }
  if (!record) return {id, QStringLiteral("error"), std::nullopt};
  const store::CopyResult copied = store::copyCaptures({*record}, format, clipboard);
  if (copied.copied) return {id, QStringLiteral("copied"), std::nullopt};
  return {id, copied.reason, copied.message};
}

}  // namespace

const char* stage_name(CaptureStage stage) {
  switch (stage) {
    case CaptureStage::Reading:
      return "reading";
    case CaptureStage::LoadingModel:
      return llm::stage_name(llm::ModelStage::LoadingModel);
    case CaptureStage::LayingOut:
      break;
  }
  // LayingOut leaves the switch to end here, which also gives a value outside the enum a name.
  return llm::stage_name(llm::ModelStage::LayingOut);
}

structure::CapturePart read_and_structure(const std::function<ocr::SelectionResult()>& recognise,
                                          llm::ModelRunner& runner, const std::stop_token& stop,
                                          const StageReport& report) {
  const auto tell = [&report](CaptureStage stage) {
    if (report) report(stage);
  };
  tell(CaptureStage::Reading);
  const ocr::SelectionResult selection = recognise();
  // structureCapture is given only a runner, so this wrapper is what carries the model's stages to
  // `report`. It calls `tell` during the run, so both live until structureCapture returns.
  llm::StageReportingRunner reporting(runner, [&tell](llm::ModelStage stage) {
    tell(stage == llm::ModelStage::LoadingModel ? CaptureStage::LoadingModel
                                                : CaptureStage::LayingOut);
  });
  return structure::structureCapture(selection, QString::fromLatin1(kOsName), llm::model_status(),
                                     reporting, stop);
}

std::int64_t keep_capture(store::Database& db, const structure::CapturePart& part,
                          store::Clipboard& clipboard) {
  // Read once, so the format saved and the format copied agree even if the settings change in
  // between.
  const store::Settings settings = store::loadSettings(db, kOsName);
  const std::int64_t id = store::saveCapture(db, {part}, settings.defaultFormat);
  const store::LastAutoCopy outcome =
      settings.cleaners.isEmpty()
          ? copy_saved(db, id, settings.defaultFormat, clipboard)
          : store::LastAutoCopy{id, QStringLiteral("cleaning"), std::nullopt};
  store::saveSetting(db, store::kLastAutoCopyKey, store::to_json(outcome));
  return id;
}

}  // namespace vantu::flows
