// cleanParts: applies the chosen cleaners to a capture's parts in the fixed order detection,
// company details, rewriting, with every model request sequential and guarded by the stop token,
// and gives the cleaned parts with a report. It holds no state between runs and stores nothing:
// the caller stores the result, so a failure or a stop leaves what is stored as it was.
// Runs on the calling thread and blocks while the model runs.
#pragma once

#include <QStringList>
#include <stop_token>
#include <vector>

#include "core/cleaners/cleaning_report.h"
#include "core/cleaners/cleaning_run.h"
#include "core/llm/model_runner.h"
#include "core/structure/block_tree.h"

namespace vantu::cleaners {

struct CleanOptions {
  QStringList cleaners;         // ids; applied in catalogue order whatever order they are given in
  ProgressCallback onProgress;  // optional
  std::stop_token signal;       // optional
};

struct CleanResult {
  std::vector<structure::CapturePart> parts;
  CleaningReport report;
};

// Every request goes to `runner`. Throws Error "Unknown cleaner ..." naming the valid ids for an
// id not in the catalogue, CleanerError when a cleaner cannot finish, StoppedError on a stop, and
// whatever the runner throws when it fails itself.
CleanResult cleanParts(const std::vector<structure::CapturePart>& parts, llm::ModelRunner& runner,
                       const CleanOptions& options);

// Refuses ids that are not in the catalogue with "Unknown cleaner "x". Choose from: secrets,
// personal, company, tone, reword." Gives the ids in catalogue order, each once.
QStringList checked_cleaners(const QStringList& ids);

}  // namespace vantu::cleaners
