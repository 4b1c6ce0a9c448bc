/*
 * Flattens the parts of several captures into one list, so they are rendered as a single text, and
 * turns a clipboard exception into a result the caller can show.
 */
#include "core/store/copy.h"

#include <exception>

#include "core/structure/renderers.h"

namespace vantu::store {

using json::Json;

Json to_json(const CopyResult& result) {
  if (result.copied) {
    return Json{{"copied", true},
                {"format", structure::format_name(result.format)},
                {"words", result.words}};
  }
  return Json{{"copied", false},
              {"reason", result.reason.toStdString()},
              {"message", result.message.toStdString()}};
}

CopyResult copyCaptures(const std::vector<CaptureRecord>& records, structure::Format format,
                        Clipboard& clipboard, Version version) {
  std::vector<structure::CapturePart> parts;
  std::int64_t words = 0;
  for (const CaptureRecord& record : records) {
    for (const structure::CapturePart& part : partsToShow(record, version)) {
      parts.push_back(part);
      // Taken from the stored counts, not the rendered text, so Markdown signs such as "# " add
      // nothing to the total.
      words += part.meta.wordCount;
    }
  }
  const structure::RenderedText rendered = structure::renderParts(parts, format);
  // Starts with copied as false, so the failure path only fills in reason and message; copied is
  // set once the write has returned.
  CopyResult result;
  try {
    if (rendered.html) {
      clipboard.writeHtml(*rendered.html, rendered.text);
    } else {
      clipboard.writeText(rendered.text);
    }
  } catch (const std::exception& e) {
    result.reason = QStringLiteral("clipboard");
    result.message =
        QStringLiteral("The clipboard refused the copy: ") + QString::fromUtf8(e.what());
    return result;
  }
  result.copied = true;
  result.format = format;
  result.words = words;
  return result;
}

}  // namespace vantu::store
