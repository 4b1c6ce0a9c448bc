// A stored capture as the pages receive it: its stored form plus the texts that the screens show
// for it (title, shown plain text, the one-line summary of its cleaned version), so that a screen
// never derives them itself.
#pragma once

#include "core/base/json.h"
#include "core/store/capture_record.h"

namespace vantu::app {

// The record's JSON with "title", "shownPlainText" and "cleanedSummary" (describeReport of the
// cleaned version's report; empty without one). Thread-safe.
json::Json record_view(const store::CaptureRecord& record);

}  // namespace vantu::app
