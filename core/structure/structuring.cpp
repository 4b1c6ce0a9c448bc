#include "core/structure/structuring.h"

#include <exception>

#include "core/llm/run_llama.h"
#include "core/structure/build_tree.h"
#include "core/structure/layout_request.h"
#include "core/structure/structure_errors.h"
#include "core/structure/text_utils.h"

namespace vantu::structure {
namespace {

constexpr int kAttempts = 2;

}  // namespace

RunFunction model_run(std::stop_token stop) {
  return [stop](const QString& prompt, const QString& schema, const QStringList& args) {
    return llm::run_llama(prompt, schema, args, llm::kRunLimit, stop);
  };
}

QString iso_timestamp(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

CapturePart buildCapturePart(const std::vector<InputLine>& lines, const QString& answer,
                             const StructureContext& context) {
  CapturePart part;
  part.blocks = buildTree(lines, answer);
  part.meta.wordCount = countTreeWords(part.blocks);
  part.meta.lineCount = countTreeLines(part.blocks);
  part.meta.blockCount = static_cast<std::int64_t>(part.blocks.size());
  part.meta.capturedAt = iso_timestamp(context.capturedAt);
  part.meta.os = context.os;
  part.meta.modelId = context.modelId;
  part.meta.modelVersion = context.modelVersion;
  return part;
}

CapturePart structureLines(const std::vector<InputLine>& lines, const AskFunction& ask,
                           const StructureContext& context, std::stop_token stop) {
  if (lines.empty()) throw NoTextError();
  std::exception_ptr last_error;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    try {
      return buildCapturePart(lines, ask(lines), context);
    } catch (...) {
      if (stop.stop_requested()) throw;
      last_error = std::current_exception();
    }
  }
  throw StructureFailedError(last_error);
}

CapturePart structureCapture(const ocr::SelectionResult& selection, const QString& os,
                             const llm::ModelStatus& model, const RunFunction& run,
                             std::stop_token stop) {
  std::vector<InputLine> lines;
  lines.reserve(selection.lines.size());
  for (std::size_t i = 0; i < selection.lines.size(); ++i) {
    const auto& line = selection.lines[i];
    lines.push_back(InputLine{std::int64_t(i), line.text, line.box, line.confidence});
  }
  const StructureContext context{QDateTime::currentDateTimeUtc(), os,
                                 QString::fromStdString(model.id),
                                 QString::fromStdString(model.version)};
  auto ask = [&run](const std::vector<InputLine>& input) {
    const LayoutRequest request = buildLayoutRequest(input);
    return cleanModelOutput(run(request.prompt, request.schema, request.args));
  };
  return structureLines(lines, ask, context, stop);
}

}  // namespace vantu::structure
