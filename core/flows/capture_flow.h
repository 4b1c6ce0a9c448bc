// The road of a single capture once its area is recognised, as the overlay and vantu-cli capture
// both take it: the lines structured by the model, the capture saved in the default format of the
// settings, and in the app the copy that follows it, or the note that the result panel cleans it
// first.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>

#include "core/llm/model_runner.h"
#include "core/ocr/ocr_line.h"
#include "core/store/clipboard.h"
#include "core/store/database.h"
#include "core/structure/block_tree.h"

namespace vantu::flows {

// What a capture is busy with, in order, for the overlay to say while it waits: the area's text
// recognised, the model loaded (it reads the lines too), the lines laid out by its answer.
enum class CaptureStage { Reading, LoadingModel, LayingOut };

// "reading", "loading-model", "laying-out": the names the pages receive.
const char* stage_name(CaptureStage stage);

using StageReport = std::function<void(CaptureStage stage)>;

// The area's text recognised by `recognise` (the crop and the recognition belong to the caller),
// then its lines structured through `runner`; the part's meta names this build's os and the
// installed model. `report`, when given, hears each stage as it begins, on the calling thread (a
// second attempt of the model starts at "loading-model" again). Throws what `recognise` throws,
// and as structure::structureCapture. Blocks while recognition and the model run.
structure::CapturePart read_and_structure(const std::function<ocr::SelectionResult()>& recognise,
                                          llm::ModelRunner& runner,
                                          const std::stop_token& stop = {},
                                          const StageReport& report = {});

// The end of a single capture in the app. The part is saved as a capture in the default format of
// the settings. When the settings choose cleaners, the copy waits for the result panel
// to clean it and "lastAutoCopy" says "cleaning"; otherwise the capture is read back and copied in
// that format, and "lastAutoCopy" says how that went: "copied", the refusal's reason with its
// message, or "error" when the saved capture cannot be read back. Gives the capture's id. Throws
// Error when the capture cannot be saved; a failed copy is recorded, never thrown. Runs on any
// thread with its own connection; the clipboard is written from the calling thread.
std::int64_t keep_capture(store::Database& db, const structure::CapturePart& part,
                          store::Clipboard& clipboard);

}  // namespace vantu::flows
