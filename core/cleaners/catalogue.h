// The five cleaners, in their fixed order: the order they are applied in, listed in and stored in.
// Pure data and lookups; thread-safe.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace vantu::cleaners {

struct CleanerInfo {
  QString id;
  QString label;       // the name in lists and in error messages
  QString short_name;  // "short": a short name
  QString detail;      // the one-line explanation under the label
  QString working;     // the progress text while the cleaner runs
  bool rewrites;       // takes part in the rewriting stage
};

inline constexpr char kSecrets[] = "secrets";
inline constexpr char kPersonal[] = "personal";
inline constexpr char kCompany[] = "company";
inline constexpr char kTone[] = "tone";
inline constexpr char kReword[] = "reword";

const std::array<CleanerInfo, 5>& cleanerCatalogue();

// The entry of that id; nullptr for an unknown id.
const CleanerInfo* find_cleaner(const QString& id);

// The known ids among `ids`, once each, in catalogue order.
QStringList catalogue_order(const QStringList& ids);

// The ids of `ids` that are not in the catalogue, in the order given.
QStringList unknown_cleaners(const QStringList& ids);

}  // namespace vantu::cleaners
