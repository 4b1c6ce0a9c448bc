// Stored captures as the screens receive them, and as vantu-cli --json prints them: each view
// carries the texts a screen shows (title, snippet, the cleaned version's one-line summary) so that
// a screen never derives them itself. Pure functions over records; thread-safe.
#pragma once

#include <vector>

#include "core/base/json.h"
#include "core/store/capture_record.h"
#include "core/structure/block_tree.h"
#include "core/structure/renderers.h"

namespace vantu::store {

// The record's JSON (to_json) with "title", "shownPlainText" and "cleanedSummary" (describeReport
// of the cleaned version's report; empty without one).
json::Json record_view(const CaptureRecord& record);

// record_view of each record, in order.
json::Json records_view(const std::vector<CaptureRecord>& records);

// A row of the captures list: what the row and the preview's caption show, without the parts, so
// that listing hundreds of captures stays one small answer: {"id", "createdAt", "kind", "pinned",
// "wordCount", "partCount", "sourceName", "cleaned" (whether there is a cleaned version),
// "cleanedSummary", "title", "snippet"}.
json::Json timeline_row(const CaptureRecord& record);

// What the documents window shows of a saved document: {"id", "title", "sourceName", "wordCount",
// "source" (the first part's), "cleaned" ({"cleaners"} or null), "cleanedSummary"}, without the
// parts and plain texts, which are most of a long document's record and of which the window draws
// nothing.
json::Json document_view(const CaptureRecord& record);

// What the collect window lists for an area: {"title" (the area's title as a capture of its own),
// "plain" (its plain rendering)}.
json::Json area_view(const structure::CapturePart& part);

// {"format", "text", "html"}, html null for every format but rich.
json::Json rendered_view(const structure::RenderedText& rendered);

}  // namespace vantu::store
