#include "core/documents/plain_text_reader.h"

#include "core/base/text.h"
#include "core/documents/block_builder.h"
#include "core/documents/document_error.h"
#include "core/structure/text_utils.h"

namespace vantu::documents {

DocumentPages readPlainText(const QString& text) {
  QString normalised = text;
  normalised.replace("\r\n", "\n").replace('\r', '\n');
  std::vector<TextEntry> entries;
  bool gap = false;
  for (QString line : normalised.split('\n')) {
    line.replace('\t', "    ");
    if (text::trimmed(line).isEmpty()) {
      gap = !entries.empty();
      continue;
    }
    qsizetype leading = 0;
    while (leading < line.size() && text::is_space(line[leading])) ++leading;
    entries.push_back({structure::trim_end(line), int(leading / 2), std::nullopt, gap});
    gap = false;
  }
  if (entries.empty()) throw DocumentError("no_text", kNoTextInFileMessage);
  return whole_document(lines_segment(layoutTextLines(entries), "text"));
}

}  // namespace vantu::documents
