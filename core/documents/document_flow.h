// From what a reader gives to one CapturePart. Blocks taken from the file's own structure pass
// through unchanged; lines are stacked page under page, cut into windows of at most 80 lines at
// the largest vertical gaps, and each window goes through the same layout structuring as a
// screen capture. A window that cannot be structured is retried with other request settings,
// then halved down to 12 lines. The pieces are stitched back: a paragraph, list, code block or
// table cut by a window boundary is merged again and wrapped list items are joined.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/documents/document.h"
#include "core/documents/intake.h"
#include "core/llm/model_runner.h"
#include "core/llm/model_status.h"
#include "core/ocr/recogniser.h"
#include "core/structure/structuring.h"

namespace vantu::documents {

inline constexpr std::size_t kWindowSize = 80;
inline constexpr std::size_t kMinHalvedChunk = 12;

// Either blocks to pass through or a chunk of lines for the model with its page label.
// Blocks are the document's own, not a copy: an item lives no longer than its document.
struct WorkItem {
  const structure::BlockTree* blocks = nullptr;
  std::vector<structure::InputLine> lines;
  QString label;
};

// A line placed in the stacked document, with the page it came from.
struct StackedLine {
  structure::InputLine line;
  std::size_t page = 0;
};

// The lines of one lines segment and the index of its page.
struct LineGroup {
  std::vector<structure::InputLine> lines;
  std::size_t page = 0;
};

std::vector<WorkItem> planChunks(const ReadDocument& document);

// Places the groups one under another, 1.5 median line heights apart; ids become positions.
std::vector<StackedLine> stackPages(const std::vector<LineGroup>& groups);

// Windows of at most `size` lines, each ending at the largest vertical gap among its last
// quarter, each renormalised.
std::vector<std::vector<StackedLine>> splitIntoWindows(const std::vector<StackedLine>& lines,
                                                       std::size_t size = kWindowSize);

// Ids 0.., y spread over 0..1 and heights scaled so their median is 0.025; x and w kept.
std::vector<structure::InputLine> renormaliseWindow(std::vector<structure::InputLine> lines);

// Where to halve a chunk: the first largest gap between a quarter and three quarters of it.
std::size_t findSplitPoint(const std::vector<structure::InputLine>& lines);

// The two blocks as one when a window boundary cut one block in two; nothing otherwise.
std::optional<structure::Block> mergeAcross(const structure::Block& last,
                                            const structure::Block& first);

// A list whose items wrapped onto the next line, with those lines joined again.
structure::Block joinWrappedItems(structure::Block block);

// Structures one chunk: two request settings of two attempts each, then halves recursively
// down to kMinHalvedChunk lines. Throws StoppedError, or the last structuring error of a piece too
// small to halve. Blocks while the model runs.
structure::BlockTree structureChunk(const std::vector<structure::InputLine>& lines,
                                    llm::ModelRunner& runner,
                                    const structure::StructureContext& context,
                                    const std::stop_token& signal);

struct StructureOptions {
  QString os;
  llm::ModelStatus model;
  ProgressCallback onProgress;
  std::stop_token signal;
  std::optional<QDateTime> now;
};

// The whole document as one CapturePart whose meta carries the document's source, every chunk
// structured through `runner`; the blocks the file gave itself move into it, so a caller done with
// the document hands it over. Throws StoppedError, and DocumentError: "structure_failed" (cause:
// the structuring error), "no_text".
structure::CapturePart structureDocument(ReadDocument document, llm::ModelRunner& runner,
                                         const StructureOptions& options);

// The whole flow on a file's bytes: refuses a file over 200 MB first, reads it (scanned PDF
// pages through `recogniser`), then structures it through `runner`, stopped through the options'
// signal. Throws as readDocument and structureDocument; blocks the calling thread.
structure::CapturePart readDocumentFile(const QString& name, const QByteArray& bytes,
                                        llm::ModelRunner& runner, ocr::Recogniser& recogniser,
                                        const StructureOptions& options);

}  // namespace vantu::documents
