/*
 * Turns parts into stored captures along two paths. Documents go through the shared save, which
 * looks up the format itself; a session brings its own format and keeps one record for as long as
 * the caller passes back the id it got last.
 */
#include "core/flows/saving.h"

#include "core/base/platform.h"
#include "core/store/captures.h"
#include "core/store/settings.h"

namespace vantu::flows {

std::int64_t save_in_default_format(store::Database& db,
                                    const std::vector<structure::CapturePart>& parts,
                                    const QString& kind, const std::optional<QString>& sourceName,
                                    const std::optional<structure::CleanedVersion>& cleaned) {
  const structure::Format format = store::loadSettings(db, kOsName).defaultFormat;
  const std::int64_t id = store::saveCapture(db, parts, format, kind, sourceName);
  // The cleaned version is attached by id, so the capture has to be stored first.
  if (cleaned) store::setCleaned(db, id, cleaned);
  return id;
}

std::optional<std::int64_t> save_session(store::Database& db, std::optional<std::int64_t> id,
                                         const std::vector<structure::CapturePart>& areas,
                                         structure::Format format) {
  // Checked before anything is written, so a session never leaves a capture without areas behind.
  if (areas.empty()) {
    if (id) store::deleteCapture(db, *id);
    return std::nullopt;
  }
  // A false result means the capture is gone; control then falls through to a new one, whose id
  // replaces the old.
  if (id && store::replaceParts(db, *id, areas, format)) return id;
  return store::saveCapture(db, areas, format, store::kKindSession);
}

std::int64_t save_document(store::Database& db, const structure::CapturePart& part,
                           const QString& name,
                           const std::optional<structure::CleanedVersion>& cleaned) {
  return save_in_default_format(db, {part}, store::kKindDocument, name, cleaned);
}

}  // namespace vantu::flows
