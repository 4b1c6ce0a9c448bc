/*
 * Turns cleaning progress and results into short display lines and into JSON, and reads stored
 * reports back. A stored report reaches the screen through report_from_json and then
 * describeReport. Reading is lenient: a missing member, or a count of the wrong type, leaves the
 * report's default in place, so older or partial data still gives a usable report.
 */
#include "core/cleaners/cleaning_report.h"

#include <algorithm>
#include <cmath>

#include "core/cleaners/catalogue.h"

namespace vantu::cleaners {
namespace {

QString counted(long long n, const char* one, const char* many) {
  return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? one : many);
}

}  // namespace

QString progressLine(const CleaningProgress& progress) {
  const CleanerInfo* info = find_cleaner(progress.cleaner);
  // An id that is not in the catalogue is shown as it stands.
  QString line = info ? info->working : progress.cleaner;
  if (progress.total > 1) {
    // done counts finished steps, so the current one is done + 1: 2 of 5 done shows "3 of 5". The
    // cap keeps 5 of 5 from showing "6 of 5".
    line += " · " + QString::number(std::min(progress.done + 1, progress.total)) + " of " +
            QString::number(progress.total);
  }
  return line;
}

QString describeReport(const CleaningReport& report) {
  QStringList pieces;
  long long hidden = 0;
  for (const auto& [kind, count] : report.replaced) hidden += count;
  if (hidden > 0) pieces.append(counted(hidden, "detail hidden", "details hidden"));
  if (report.terms > 0) {
    pieces.append(
        counted(report.terms, "company specific made generic", "company specifics made generic"));
  }
  if (report.rewritten > 0) {
    pieces.append(counted(report.rewritten, "passage rewritten", "passages rewritten"));
  }
  if (report.changed) {
    // changed is a fraction: 0.125 shows as 13%, since halves round away from zero. A value that
    // is present but zero still adds "0% of words changed".
    pieces.append(QString::number(std::llround(*report.changed * 100)) + "% of words changed");
  }
  if (pieces.isEmpty()) return QStringLiteral("Nothing needed changing");
  return pieces.join(" · ");
}

QString describeReport(const std::optional<structure::CleanedVersion>& cleaned) {
  // No cleaned version gives an empty text, distinct from a report in which nothing needed
  // changing.
  return cleaned ? describeReport(report_from_json(cleaned->report)) : QString();
}

json::Json to_json(const CleaningReport& report) {
  json::Json cleaners = json::Json::array();
  for (const auto& id : report.cleaners) cleaners.push_back(id.toStdString());
  json::Json replaced = json::Json::object();
  // If a kind occurs twice, the later count replaces the earlier one.
  for (const auto& [kind, count] : report.replaced) replaced[kind.toStdString()] = count;
  json::Json out = json::Json::object();
  out["cleaners"] = std::move(cleaners);
  out["replaced"] = std::move(replaced);
  out["terms"] = report.terms;
  out["rewritten"] = report.rewritten;
  // The key is written even without a value, as null, which report_from_json reads back as absent.
  out["changed"] = report.changed ? json::Json(*report.changed) : json::Json(nullptr);
  return out;
}

CleaningReport report_from_json(const json::Json& value) {
  CleaningReport report;
  if (!value.is_object()) return report;
  auto member = [&value](const char* key) {
    const auto found = value.find(key);
    // A missing key gives null, which a loop passes over and the type checks below reject.
    return found == value.end() ? json::Json() : *found;
  };
  for (const auto& id : member("cleaners")) {
    if (id.is_string()) report.cleaners.append(QString::fromStdString(id.get<std::string>()));
  }
  // Kept in a variable because items() only refers to the value, and a temporary would be gone
  // before the loop ran.
  const json::Json replaced = member("replaced");
  if (replaced.is_object()) {
    for (const auto& [kind, count] : replaced.items()) {
      if (count.is_number_integer()) {
        report.replaced.emplace_back(QString::fromStdString(kind), count.get<int>());
      }
    }
  }
  if (member("terms").is_number_integer()) report.terms = member("terms").get<int>();
  if (member("rewritten").is_number_integer()) report.rewritten = member("rewritten").get<int>();
  // Any number is accepted, not just a floating one, because dump writes 1.0 as "1", which parses
  // as an integer.
  if (member("changed").is_number()) report.changed = member("changed").get<double>();
  return report;
}

json::Json to_json(const CleaningProgress& progress) {
  json::Json out = json::Json::object();
  out["cleaner"] = progress.cleaner.toStdString();
  // The raw count of finished steps; only progressLine adds one for display.
  out["done"] = progress.done;
  out["total"] = progress.total;
  return out;
}

}  // namespace vantu::cleaners
