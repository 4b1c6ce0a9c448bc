#include "core/documents/plain_text_reader.h"

#include "core/base/text.h"
#include "core/documents/block_builder.h"
#include "core/documents/document_error.h"
#include "core/structure/text_utils.h"

namespace vantu::documents {

DocumentPages readPlainText(const QString& text, std::stop_token stop) {
  ReadingBudget budget(std::move(stop));
  std::vector<TextEntry> entries;
  bool gap = false;
  // Line by line, a CR LF, a lone CR and a LF each ending one: the text is neither copied nor
  // split whole, which for a long file of short lines would cost many times the file.
  const qsizetype size = text.size();
  for (qsizetype start = 0; start <= size;) {
    qsizetype end = start;
    while (end < size && text[end] != '\n' && text[end] != '\r') ++end;
    QString line = text.mid(start, end - start);
    start = end + (end + 1 < size && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    line.remove(QChar(0));
    line.replace('\t', "    ");
    if (text::trimmed(line).isEmpty()) {
      gap = !entries.empty();
      budget.check_stop();
      continue;
    }
    qsizetype leading = 0;
    while (leading < line.size() && text::is_space(line[leading])) ++leading;
    budget.add_line(line.size());
    entries.push_back({structure::trim_end(line), int(leading / 2), std::nullopt, gap});
    gap = false;
  }
  if (entries.empty()) throw DocumentError("no_text", kNoTextInFileMessage);
  return whole_document(lines_segment(layoutTextLines(entries), "text"));
}

}  // namespace vantu::documents
