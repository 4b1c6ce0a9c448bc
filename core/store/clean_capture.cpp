#include "core/store/clean_capture.h"

#include "core/store/captures.h"
#include "core/structure/structuring.h"

namespace vantu::store {

structure::CleanedVersion cleaned_version(const cleaners::CleanResult& result) {
  return {result.report.cleaners, result.parts, cleaners::to_json(result.report),
          structure::iso_timestamp(QDateTime::currentDateTimeUtc())};
}

CaptureRecord cleanCapture(Database& db, const CaptureRecord& record, const QStringList& cleaners,
                           const cleaners::ModelRun& run,
                           const cleaners::ProgressCallback& onProgress, std::stop_token signal) {
  if (cleaners.isEmpty()) {
    setCleaned(db, record.id, std::nullopt);
    CaptureRecord plain = record;
    plain.cleaned.reset();
    return plain;
  }
  const cleaners::CleanResult result =
      cleaners::cleanParts(record.parts, {cleaners, run, onProgress, std::move(signal)});
  structure::CleanedVersion cleaned = cleaned_version(result);
  setCleaned(db, record.id, cleaned);
  if (auto stored = getCapture(db, record.id)) return *stored;
  CaptureRecord updated = record;
  updated.cleaned = std::move(cleaned);
  return updated;
}

}  // namespace vantu::store
