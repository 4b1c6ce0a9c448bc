/*
 * Turns recognised lines into a checked part by asking the model for a layout and building a tree
 * from its answer. structureCapture numbers the lines and fixes the context, structureLines runs
 * the attempts, and each answer goes through buildCapturePart, which adds the counts and the meta
 * record.
 */
#include "core/structure/structuring.h"

#include <exception>

#include "core/structure/build_tree.h"
#include "core/structure/structure_errors.h"
#include "core/structure/text_utils.h"

namespace vantu::structure {
namespace {

constexpr int kAttempts = 2;

}  // namespace

StructureContext structure_context(const QString& os, const llm::ModelStatus& model) {
  return StructureContext{QDateTime::currentDateTimeUtc(), os, QString::fromStdString(model.id),
                          QString::fromStdString(model.version)};
}

// The conversion to UTC comes first, so a time in any zone is written with the "Z" suffix.
QString iso_timestamp(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

// The counts don't follow the blocks by themselves: call this again after changing them.
void recount_meta(CapturePart& part) {
  part.meta.wordCount = countTreeWords(part.blocks);
  part.meta.lineCount = countTreeLines(part.blocks);
  part.meta.blockCount = static_cast<std::int64_t>(part.blocks.size());
}

CapturePart capture_part(BlockTree blocks, const StructureContext& context) {
  CapturePart part;
  // The blocks must be in place before the recount, which reads them from the part.
  part.blocks = std::move(blocks);
  recount_meta(part);
  part.meta.capturedAt = iso_timestamp(context.capturedAt);
  part.meta.os = context.os;
  part.meta.modelId = context.modelId;
  part.meta.modelVersion = context.modelVersion;
  return part;
}

CapturePart buildCapturePart(const std::vector<InputLine>& lines, const QString& answer,
                             const StructureContext& context) {
  return capture_part(buildTree(lines, answer), context);
}

CapturePart structureLines(const std::vector<InputLine>& lines, llm::ModelRunner& runner,
                           const StructureContext& context, const std::stop_token& stop,
                           const RequestOverrides& settings) {
  if (lines.empty()) throw NoTextError();
  // Built once outside the loop, so both attempts send the same request.
  const llm::ModelRequest request = buildLayoutRequest(lines, settings);
  std::exception_ptr last_error;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    try {
      // Running, cleaning and checking share one try block, so a runner error and a rejected
      // answer each use up an attempt.
      return buildCapturePart(lines, cleanModelOutput(runner.run(request, stop)), context);
    } catch (...) {
      // The token decides here, not the type of the error. It is looked at only after a failure,
      // so an answer that passes is returned even if a stop came meanwhile.
      if (stop.stop_requested()) throw;
      last_error = std::current_exception();
    }
  }
  throw StructureFailedError(last_error);
}

CapturePart structureCapture(const ocr::SelectionResult& selection, const QString& os,
                             const llm::ModelStatus& model, llm::ModelRunner& runner,
                             std::stop_token stop) {
  std::vector<InputLine> lines;
  lines.reserve(selection.lines.size());
  for (std::size_t i = 0; i < selection.lines.size(); ++i) {
    const auto& line = selection.lines[i];
    // The id is the line's index, and the model's answer refers to lines by it.
    lines.push_back(InputLine{std::int64_t(i), line.text, line.box, line.confidence});
  }
  return structureLines(lines, runner, structure_context(os, model), stop);
}

}  // namespace vantu::structure
