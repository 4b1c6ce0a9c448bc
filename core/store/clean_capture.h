// Cleaning a stored capture: the cleaned version is made from the capture's original parts and
// stored beside them (the clean_json column). The original never changes, and nothing is written
// unless the cleaning finishes, so a failure or a stop leaves the stored capture and any earlier
// cleaned version as they were.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <stop_token>

#include "core/cleaners/pipeline.h"
#include "core/store/capture_record.h"
#include "core/store/database.h"
#include "core/structure/block_tree.h"

namespace vantu::store {

// The parts cleaned by cleanParts through `runner` as a cleaned version: its cleaners, parts and
// report, made now. Stores nothing. Throws what cleanParts throws; blocks while the model runs.
structure::CleanedVersion cleanedVersion(const std::vector<structure::CapturePart>& parts,
                                         const QStringList& cleaners, llm::ModelRunner& runner,
                                         const cleaners::ProgressCallback& onProgress = {},
                                         std::stop_token signal = {});

// With no cleaners, clears the stored cleaned version and gives the record without one.
// Otherwise runs cleanParts over the record's parts and stores {cleaners, parts, report, at}; gives
// the record as read back, or the given record with the new version when its row is gone.
// Throws what cleanParts throws (nothing is stored then) and Error with the database's message.
// Runs on the calling thread's connection and blocks while the model runs.
CaptureRecord cleanCapture(Database& db, const CaptureRecord& record, const QStringList& cleaners,
                           llm::ModelRunner& runner,
                           const cleaners::ProgressCallback& onProgress = {},
                           std::stop_token signal = {});

}  // namespace vantu::store
