/*
 * Starts from the record's stored JSON and adds the texts that the store and cleaner helpers
 * derive from the same record, converted from QString to UTF-8.
 */
#include "app/record_view.h"

#include "core/cleaners/cleaning_report.h"
#include "core/store/capture_views.h"
#include "core/store/captures.h"

namespace vantu::app {

json::Json record_view(const store::CaptureRecord& record) {
  json::Json out = store::to_json(record);
  out["title"] = store::captureTitle(record).toStdString();
  out["shownPlainText"] = store::shownPlainText(record).toStdString();
  out["cleanedSummary"] = cleaners::describeReport(record.cleaned).toStdString();
  return out;
}

}  // namespace vantu::app
