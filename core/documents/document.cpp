/*
 * Looks things up in the fixed table of document kinds and packs a reader's results into segments
 * and pages. The segment functions set the kind together with the content that belongs to it, and
 * whole_document moves segments into a single page.
 */
#include "core/documents/document.h"

namespace vantu::documents {

const DocumentKindInfo& kind_info(DocumentKind kind) {
  for (const auto& info : documentKinds) {
    if (info.kind == kind) return info;
  }
  // The table has an entry for every enumerator, so only a value outside the enum gets here, and
  // it is given the PDF entry.
  return documentKinds.front();
}

QString accepted_extensions() {
  QStringList all;
  for (const auto& info : documentKinds) {
    for (std::string_view extension : info.extensions) {
      // Kinds with one extension leave the second slot empty, which would otherwise add a bare "."
      // to the list.
      if (!extension.empty()) all << "." + QString::fromLatin1(extension.data(), extension.size());
    }
  }
  return all.join(',');
}

DocumentSegment blocks_segment(structure::BlockTree blocks) {
  DocumentSegment segment;
  segment.kind = DocumentSegment::Kind::Blocks;
  segment.blocks = std::move(blocks);
  return segment;
}

DocumentSegment lines_segment(std::vector<structure::InputLine> lines, QString source) {
  DocumentSegment segment;
  segment.kind = DocumentSegment::Kind::Lines;
  segment.lines = std::move(lines);
  segment.source = std::move(source);
  return segment;
}

DocumentPages whole_document(std::vector<DocumentSegment> segments) {
  DocumentPages pages(1);
  pages.front().label = QStringLiteral("Document");
  pages.front().segments = std::move(segments);
  return pages;
}

DocumentPages whole_document(DocumentSegment segment) {
  std::vector<DocumentSegment> segments;
  segments.push_back(std::move(segment));
  return whole_document(std::move(segments));
}

}  // namespace vantu::documents
