/*
 * Turns a capture's original parts into a cleaned version and keeps it with the stored row. The
 * model runs before any write, and no transaction spans the two, so the row may change or vanish
 * in the meantime.
 */
#include "core/store/clean_capture.h"

#include "core/store/captures.h"
#include "core/structure/structuring.h"

namespace vantu::store {

structure::CleanedVersion cleanedVersion(const std::vector<structure::CapturePart>& parts,
                                         const QStringList& cleaners, llm::ModelRunner& runner,
                                         const cleaners::ProgressCallback& onProgress,
                                         std::stop_token signal) {
  cleaners::CleanResult result =
      cleaners::cleanParts(parts, runner, {cleaners, onProgress, std::move(signal)});
  // The cleaners come from the report, not from the argument, and the time is taken once the
  // cleaning has finished.
  return {result.report.cleaners, std::move(result.parts), cleaners::to_json(result.report),
          structure::iso_timestamp(QDateTime::currentDateTimeUtc())};
}

CaptureRecord cleanCapture(Database& db, const CaptureRecord& record, const QStringList& cleaners,
                           llm::ModelRunner& runner, const cleaners::ProgressCallback& onProgress,
                           std::stop_token signal) {
  if (cleaners.isEmpty()) {
    setCleaned(db, record.id, std::nullopt);
    CaptureRecord plain = record;
    plain.cleaned.reset();
    return plain;
  }
  structure::CleanedVersion cleaned =
      cleanedVersion(record.parts, cleaners, runner, onProgress, std::move(signal));
  setCleaned(db, record.id, cleaned);
  // Reading back picks up changes made while the model ran, such as a new pin; `record` may be out
  // of date by then.
  if (auto stored = getCapture(db, record.id)) return *stored;
  CaptureRecord updated = record;
  updated.cleaned = std::move(cleaned);
  return updated;
}

}  // namespace vantu::store
