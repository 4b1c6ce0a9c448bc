/*
 * Builds the JSON objects that show captures, from records already in memory. record_view extends
 * the complete to_json of a record, while the other views pick their fields by hand, so a new
 * field of the record appears in them only once it is added here.
 */
#include "core/store/record_views.h"

#include "core/cleaners/cleaning_report.h"
#include "core/store/capture_views.h"
#include "core/store/captures.h"

namespace vantu::store {
namespace {

using json::Json;

// A missing text becomes null and not "", so the reader can tell it from an empty one.
Json optional_text(const std::optional<QString>& text) {
  return text ? Json(text->toStdString()) : Json(nullptr);
}

}  // namespace

Json record_view(const CaptureRecord& record) {
  Json out = to_json(record);
  out["title"] = captureTitle(record).toStdString();
  out["shownPlainText"] = shownPlainText(record).toStdString();
  out["cleanedSummary"] = cleaners::describeReport(record.cleaned).toStdString();
  return out;
}

Json records_view(const std::vector<CaptureRecord>& records) {
  // Starts as an array so that an empty list gives [] instead of null.
  Json out = Json::array();
  for (const auto& record : records) out.push_back(record_view(record));
  return out;
}

Json timeline_row(const CaptureRecord& record) {
  // Worked out once, because the snippet needs it as well.
  const QString title = captureTitle(record);
  Json out;
  out["id"] = record.id;
  out["createdAt"] = record.createdAt.toStdString();
  out["kind"] = record.kind.toStdString();
  out["pinned"] = record.pinned;
  out["wordCount"] = record.wordCount;
  out["partCount"] = record.parts.size();
  out["sourceName"] = optional_text(record.sourceName);
  out["cleaned"] = record.cleaned.has_value();
  out["cleanedSummary"] = cleaners::describeReport(record.cleaned).toStdString();
  out["title"] = title.toStdString();
  out["snippet"] = capture_snippet(record, title).toStdString();
  return out;
}

Json document_view(const CaptureRecord& record) {
  Json out;
  out["id"] = record.id;
  out["title"] = captureTitle(record).toStdString();
  out["sourceName"] = optional_text(record.sourceName);
  out["wordCount"] = record.wordCount;
  // Null both for a record without parts and for a first part without a source; front() must not
  // be called on an empty list.
  out["source"] =
      record.parts.empty() ? Json(nullptr) : record.parts.front().meta.source.value_or(nullptr);
  // Set first so that the key is present without a cleaned version too.
  out["cleaned"] = nullptr;
  if (record.cleaned) {
    Json cleaners = Json::array();
    for (const QString& id : record.cleaned->cleaners) cleaners.push_back(id.toStdString());
    out["cleaned"] = Json{{"cleaners", std::move(cleaners)}};
  }
  out["cleanedSummary"] = cleaners::describeReport(record.cleaned).toStdString();
  return out;
}

Json area_view(const structure::CapturePart& part) {
  // captureTitle takes a whole record, so the part is wrapped in a temporary one whose plain text
  // is rendered before the title is asked for.
  CaptureRecord alone;
  alone.parts = {part};
  alone.plainText = structure::renderParts(alone.parts, structure::Format::Plain).text;
  return Json{{"title", captureTitle(alone).toStdString()},
              {"plain", alone.plainText.toStdString()}};
}

Json rendered_view(const structure::RenderedText& rendered) {
  Json out;
  out["format"] = std::string(structure::format_name(rendered.format));
  out["text"] = rendered.text.toStdString();
  out["html"] = optional_text(rendered.html);
  return out;
}

}  // namespace vantu::store
