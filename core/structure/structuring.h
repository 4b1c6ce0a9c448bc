// Structuring one area: recognised lines in, a checked CapturePart out. The model is asked to
// group the lines (layout_request.h), its answer is checked into a tree (build_tree.h), and the
// whole attempt is made twice before giving up. An area without lines never reaches the model.
#pragma once

#include <QDateTime>
#include <QString>
#include <stop_token>
#include <vector>

#include "core/llm/model_runner.h"
#include "core/llm/model_status.h"
#include "core/ocr/ocr_line.h"
#include "core/structure/block_tree.h"
#include "core/structure/layout_request.h"

namespace vantu::structure {

// What the meta record of a structured part is made of.
struct StructureContext {
  QDateTime capturedAt;
  QString os;
  QString modelId;
  QString modelVersion;
};

// The context of a part structured now by `model` on `os`.
StructureContext structure_context(const QString& os, const llm::ModelStatus& model);

// ISO 8601 UTC with milliseconds: "2026-12-15T05:50:01.123Z".
QString iso_timestamp(const QDateTime& time);

// Sets the part's word, line and block counts from its blocks. Pure.
void recount_meta(CapturePart& part);

// The part of these blocks: counts from the blocks, time, os and model from the context. Pure.
CapturePart capture_part(BlockTree blocks, const StructureContext& context);

// buildTree of the answer plus the meta record. Throws StructureError.
CapturePart buildCapturePart(const std::vector<InputLine>& lines, const QString& answer,
                             const StructureContext& context);

// Asks and checks up to two times with the identical layout request (built with `settings`).
// Throws NoTextError without asking when there are no lines, and StructureFailedError (cause = the
// last attempt's error) when both attempts fail. An attempt that fails once `stop` is requested
// ends structuring with its own error (the run's StoppedError), so a stopped capture never asks
// again. Runs on the caller's thread; blocks while the runner runs.
CapturePart structureLines(const std::vector<InputLine>& lines, llm::ModelRunner& runner,
                           const StructureContext& context, const std::stop_token& stop = {},
                           const RequestOverrides& settings = {});

// Structures a selected area: line i of the selection gets id i, and the part's meta names the os
// and the model. The time is taken once, before the first attempt. Errors and `stop` as
// structureLines.
CapturePart structureCapture(const ocr::SelectionResult& selection, const QString& os,
                             const llm::ModelStatus& model, llm::ModelRunner& runner,
                             std::stop_token stop = {});

}  // namespace vantu::structure
