// Structuring one area: recognised lines in, a checked CapturePart out. The model is asked to
// group the lines (layout_request.h), its answer is checked into a tree (build_tree.h), and the
// whole attempt is made twice before giving up. An area without lines never reaches the model.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>
#include <vector>

#include "core/llm/model_status.h"
#include "core/ocr/ocr_line.h"
#include "core/structure/block_tree.h"

namespace vantu::structure {

// What the meta record of a structured part is made of.
struct StructureContext {
  QDateTime capturedAt;
  QString os;
  QString modelId;
  QString modelVersion;
};

// One model run: the lines in, the cleaned answer text out. Throws whatever the run raises.
using AskFunction = std::function<QString(const std::vector<InputLine>& lines)>;

// Runs the runner once with a prompt, a schema and arguments and gives its output text
// (llm::run_llama in production).
using RunFunction =
    std::function<QString(const QString& prompt, const QString& schema, const QStringList& args)>;

// The on-device model's run: llm::run_llama with its time limit, abandoned when `stop` is
// requested. The one run that the app and the command line structure with.
RunFunction model_run(std::stop_token stop = {});

// ISO 8601 UTC with milliseconds: "2026-12-15T05:50:01.123Z".
QString iso_timestamp(const QDateTime& time);

// buildTree of the answer plus the meta record. Throws StructureError.
CapturePart buildCapturePart(const std::vector<InputLine>& lines, const QString& answer,
                             const StructureContext& context);

// Asks and checks up to two times with the identical request. Throws NoTextError without asking
// when there are no lines, and StructureFailedError (cause = the last attempt's error) when both
// attempts fail. An attempt that fails once `stop` is requested ends structuring with its own
// error (the run's stop message), so a stopped capture never asks again. Runs on the caller's
// thread; blocks while the ask function runs.
CapturePart structureLines(const std::vector<InputLine>& lines, const AskFunction& ask,
                           const StructureContext& context, std::stop_token stop = {});

// Structures a selected area: line i of the selection gets id i, the layout request goes to
// `run`, and the part's meta names the os and the model. The time is taken once, before the first
// attempt. Errors and `stop` as structureLines.
CapturePart structureCapture(const ocr::SelectionResult& selection, const QString& os,
                             const llm::ModelStatus& model, const RunFunction& run,
                             std::stop_token stop = {});

}  // namespace vantu::structure
