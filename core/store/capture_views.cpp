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
    const auto heading =
        std::ranges::find(part.blocks, BlockType::Heading, &structure::Block::type);
    if (heading == part.blocks.end()) continue;
    QStringList texts;
    for (const structure::BlockLine& line : heading->lines) texts << line.text;
    const QString title = text::trimmed(texts.join(u' '));
    if (!title.isEmpty()) return title;
    break;
  }
  if (record.sourceName) return *record.sourceName;
  for (const QString& line : shownPlainText(record).split(u'\n')) {
    const QString trimmed = text::trimmed(line);
    if (!trimmed.isEmpty()) return trimmed;
  }
  return QStringLiteral("Empty capture");
}

}  // namespace vantu::store
