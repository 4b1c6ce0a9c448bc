// The company details stage (stage 2 of cleaning, for "company"): the model lists the details
// that identify the organisation or its plans, each with a generic replacement; every listed text
// must be found again in the passages; the replacements are put in and links and e-mail
// addresses at the company's own domains become blanks. The mapping's keys are the banned list
// of the rewriting stage, which must not let them back in.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/cleaners/cleaning_run.h"
#include "core/cleaners/detection.h"
#include "core/cleaners/stand_ins.h"

namespace vantu::cleaners {

inline constexpr char kCompanySystemPrompt[] =
    "You protect companies from leaks. You copy details exactly and suggest generic "
    "replacements. You never explain.";

// The prompt head of pass 0 (leaks) and pass 1 (names of organisations and things).
const std::vector<QStringList>& companyAsks();

// One pass over one batch: up to two attempts; (value as the passage spells it, generic). Throws
// CleanerError "Couldn't find the company details: {error}. Nothing was copied." when both
// attempts fail; failures of the run pass through.
Mapping findCompanyDetails(const Passages& batch, llm::ModelRunner& runner, int pass);

// Values without digits that share a generic but name different things get lettered generics
// ("large customer A", "large customer B"); values that contain one another share a letter.
Mapping letterSharedGenerics(Mapping mapping);

// Adds the first word of a multi-word value, with its generic, when a passage uses that word
// alone in mid-sentence.
Mapping addFirstWordTerms(Mapping mapping, const Passages& passages);

// E-mail addresses and links that point at one of the values' domains become "[email]" and
// "[link]".
QString hideCompanyLinks(const QString& text, const QStringList& values);

// Stage 2 over the run's current texts; fills the report's `terms` and gives the banned list.
QStringList run_company_stage(CleaningRun& run);

}  // namespace vantu::cleaners
