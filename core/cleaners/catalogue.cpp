/*
 * Holds the table of cleaners and answers lookups by walking it from the front. The order of its
 * entries is therefore the order that catalogue_order returns, and moving an entry changes that
 * result.
 */
#include "core/cleaners/catalogue.h"

namespace vantu::cleaners {

const std::array<CleanerInfo, 5>& cleanerCatalogue() {
  // Built on the first call, which C++ makes safe across threads, and kept until the program
  // exits. The last field of each entry marks the cleaners that rewrite.
  static const std::array<CleanerInfo, 5> catalogue = {{
      {kSecrets, QStringLiteral("Hide secrets"), QStringLiteral("Secrets"),
       QStringLiteral("Passwords, API keys, tokens, private keys and connection strings become "
                      "labelled blanks."),
       QStringLiteral("Hiding secrets"), false},
      {kPersonal, QStringLiteral("Hide personal details"), QStringLiteral("Personal"),
       QStringLiteral("Names, emails, phone numbers, addresses and ID numbers. The same person "
                      "gets the same stand-in throughout."),
       QStringLiteral("Hiding personal details"), false},
      {kCompany, QStringLiteral("Make it about any company"), QStringLiteral("Company"),
       QStringLiteral("Names, customers, figures, dates and plans are swapped for generic ones. "
                      "The story stays, the specifics go."),
       QStringLiteral("Making it about any company"), true},
      {kTone, QStringLiteral("Sound less like AI"), QStringLiteral("Tone"),
       QStringLiteral("Rewrites stock phrases, em dashes and the even rhythm that "
                      "machine-written text tends to have."),
       QStringLiteral("Making it sound less like AI"), true},
      {kReword, QStringLiteral("Reword"), QStringLiteral("Reword"),
       QStringLiteral("Changes at least one word in ten in every passage, keeping the meaning, "
                      "names, numbers and terms."),
       QStringLiteral("Rewording"), true},
  }};
  return catalogue;
}

const CleanerInfo* find_cleaner(const QString& id) {
  for (const auto& info : cleanerCatalogue()) {
    // The pointer leads into the static table, so callers may keep it and must not delete it. Ids
    // are compared exactly, including case.
    if (info.id == id) return &info;
  }
  return nullptr;
}

QStringList catalogue_order(const QStringList& ids) {
  QStringList ordered;
  // Walking the table instead of the input sorts and removes repeats in one pass: tone, secrets,
  // tone, x gives secrets, tone.
  for (const auto& info : cleanerCatalogue()) {
    if (ids.contains(info.id)) ordered.append(info.id);
  }
  return ordered;
}

QStringList unknown_cleaners(const QStringList& ids) {
  QStringList unknown;
  // Repeats are kept: x, tone, x gives x, x.
  for (const auto& id : ids) {
    if (!find_cleaner(id)) unknown.append(id);
  }
  return unknown;
}

}  // namespace vantu::cleaners
