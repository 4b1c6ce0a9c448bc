// What a cleaning tells its caller: progress while it runs (CleaningProgress, progressLine) and
// the report it ends with (CleaningReport, describeReport), which is stored inside the cleaned
// version. Pure functions; thread-safe.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "core/base/json.h"
#include "core/structure/block_tree.h"

namespace vantu::cleaners {

struct CleaningProgress {
  QString cleaner;  // the id of the cleaner now at work
  int done = 0;     // requests finished
  int total = 0;    // requests expected; never less than done
  bool operator==(const CleaningProgress&) const = default;
};

struct CleaningReport {
  QStringList cleaners;                           // applied, in catalogue order
  std::vector<std::pair<QString, int>> replaced;  // kind -> distinct stand-ins used
  int terms = 0;                                  // company details made generic
  int rewritten = 0;                              // passages the rewriting changed
  std::optional<double> changed;                  // "reword": share of words changed, 0..1
  bool operator==(const CleaningReport&) const = default;
};

// "Hiding secrets · 2 of 5"; only the working text when the total is at most 1.
QString progressLine(const CleaningProgress& progress);

// "1 detail hidden · 3 passages rewritten", or "Nothing needed changing".
QString describeReport(const CleaningReport& report);

// The display text of a capture's cleaned version: describeReport of its report; empty without one.
QString describeReport(const std::optional<structure::CleanedVersion>& cleaned);

// {"cleaners", "replaced", "terms", "rewritten", "changed"}, as stored in the cleaned version.
json::Json to_json(const CleaningReport& report);
// The reverse; fields of the wrong shape read as empty. Never throws.
CleaningReport report_from_json(const json::Json& value);
// {"cleaner", "done", "total"}, as progress events carry it.
json::Json to_json(const CleaningProgress& progress);

}  // namespace vantu::cleaners
