// What a document reader gives: pages of segments, each segment either blocks taken from the
// file's own structure or lines with boxes for the layout model to group; plus the kinds of
// document the system reads and the progress record of a reading.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/llm/model_stage.h"
#include "core/structure/block_tree.h"

namespace vantu::documents {

enum class DocumentKind { Pdf, Docx, Pptx, Md, Txt, Rtf };

struct DocumentKindInfo {
  DocumentKind kind;
  std::string_view name;                       // "pdf", "docx", ...
  std::string_view label;                      // "PDF", "Word", ...
  std::array<std::string_view, 2> extensions;  // an empty second entry when there is one
  std::string_view structure;                  // "model", "file" or "mixed"
};

// In the order of every list of kinds shown to the user.
inline constexpr std::array<DocumentKindInfo, 6> documentKinds = {{
    {DocumentKind::Pdf, "pdf", "PDF", {"pdf", ""}, "model"},
    {DocumentKind::Docx, "docx", "Word", {"docx", ""}, "file"},
    {DocumentKind::Pptx, "pptx", "PowerPoint", {"pptx", ""}, "file"},
    {DocumentKind::Md, "md", "Markdown", {"md", "markdown"}, "file"},
    {DocumentKind::Txt, "txt", "Plain text", {"txt", "text"}, "model"},
    {DocumentKind::Rtf, "rtf", "Rich text", {"rtf", ""}, "mixed"},
}};

const DocumentKindInfo& kind_info(DocumentKind kind);

// ".pdf,.docx,.pptx,.md,.markdown,.txt,.text,.rtf": what the file chooser accepts.
QString accepted_extensions();

struct DocumentSegment {
  enum class Kind { Blocks, Lines };
  Kind kind = Kind::Lines;
  structure::BlockTree blocks;              // Blocks
  std::vector<structure::InputLine> lines;  // Lines
  QString source;                           // Lines: "text" or "ocr"
};

struct DocumentPage {
  QString label;  // "Page {n}", "Slide {n}" or "Document"
  std::vector<DocumentSegment> segments;
};

using DocumentPages = std::vector<DocumentPage>;

struct ReadDocument {
  DocumentKind kind = DocumentKind::Txt;
  QString name;
  DocumentPages pages;
  int ocrPages = 0;
};

struct ReadingProgress {
  enum class Phase { Reading, Structuring };
  Phase phase = Phase::Reading;
  int done = 0;
  int total = 0;
  int ocrPages = 0;
  // While a part is structured: what its model run is busy with.
  std::optional<llm::ModelStage> stage = std::nullopt;
};

using ProgressCallback = std::function<void(const ReadingProgress&)>;

// A blocks segment / a lines segment.
DocumentSegment blocks_segment(structure::BlockTree blocks);
DocumentSegment lines_segment(std::vector<structure::InputLine> lines, QString source);

// The one page "Document" of a file without pages, its segments moved in, not copied (a brace
// list of pages would copy the whole tree).
DocumentPages whole_document(std::vector<DocumentSegment> segments);
DocumentPages whole_document(DocumentSegment segment);

}  // namespace vantu::documents
