/*
 * Derives what the screens show from a stored record without changing it. The choice between
 * cleaned and original parts is made first, and title, plain text and snippet build on it, so a
 * cleaned capture is titled and excerpted from its cleaned text.
 */
#include "core/store/capture_views.h"

#include <algorithm>

#include "core/base/text.h"
#include "core/structure/renderers.h"

namespace vantu::store {

using structure::BlockType;

std::optional<Version> parse_version(std::string_view name) {
  if (name == "cleaned") return Version::Cleaned;
  if (name == "original") return Version::Original;
  return std::nullopt;
}

const std::vector<structure::CapturePart>& partsToShow(const CaptureRecord& record,
                                                       Version version) {
  if (version == Version::Cleaned && record.cleaned) return record.cleaned->parts;
  return record.parts;
}

QString shownPlainText(const CaptureRecord& record) {
  if (!record.cleaned) return record.plainText;
  return structure::renderParts(record.cleaned->parts, structure::Format::Plain).text;
}

QString captureTitle(const CaptureRecord& record) {
  for (const structure::CapturePart& part : partsToShow(record)) {
    // Takes the first heading of the first part that has one. If that heading is blank the search
    // ends there, and later headings are not tried.
    const auto heading =
        std::ranges::find(part.blocks, BlockType::Heading, &structure::Block::type);
    if (heading == part.blocks.end()) continue;
    QStringList texts;
    for (const structure::BlockLine& line : heading->lines) texts << line.text;
    QString title = text::trimmed(texts.join(u' '));
    if (!title.isEmpty()) return title;
    break;
  }
  if (record.sourceName) return *record.sourceName;
  for (const QString& line : shownPlainText(record).split(u'\n')) {
    QString trimmed = text::trimmed(line);
    if (!trimmed.isEmpty()) return trimmed;
  }
  return QStringLiteral("Empty capture");
}

QString capture_snippet(const CaptureRecord& record, const QString& title) {
  QString text = shownPlainText(record);
  const qsizetype at = title.isEmpty() ? -1 : text.indexOf(title);
  if (at >= 0) text.remove(at, title.size());
  QString out;
  out.reserve(std::min(text.size(), kSnippetLength));
  // Holds back a space until a further character follows, which trims both ends.
  bool space = false;
  for (const QChar c : text) {
    if (text::is_space(c)) {
      space = !out.isEmpty();
      continue;
    }
    // Counts the held-back space too: at 239 units with a space pending the loop stops, since both
    // would make 241.
    if (out.size() + (space ? 1 : 0) >= kSnippetLength) break;
    if (space) out += u' ';
    space = false;
    out += c;
  }
  return out;
}

}  // namespace vantu::store
