// The detection stage (stage 1 of cleaning, for "secrets" and "personal"): the patterns find
// well-formed details, the model lists what patterns cannot know, batch by batch, and everything
// found is hidden at once across the capture so later stages only ever see stand-ins. Every item
// the model lists must be found again in the passages as written and pass validateFound; dates of
// birth are confirmed by a second yes/no question.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/cleaners/cleaning_run.h"
#include "core/cleaners/copied_items.h"
#include "core/cleaners/passages.h"
#include "core/cleaners/patterns.h"

namespace vantu::cleaners {

// One model pass of the detection stage.
struct ExtractionPass {
  QString cleaner;  // "secrets" or "personal"
  QStringList kinds;
  QString ask;
  QString example_passages;
  QString example_answer;
  QString what;  // "secrets" or "personal details", for the failure message
};

// The three passes, in order: secrets; names; other personal details.
const std::vector<ExtractionPass>& extractionPasses();

inline constexpr char kDetectionSystemPrompt[] =
    "You find details in text and copy them exactly. You never rewrite or explain.";
inline constexpr char kConfirmSystemPrompt[] =
    "You answer yes or no questions about a text, strictly.";

// One pass over one batch: up to two attempts; items as the passages spell them, of the pass's
// kinds, not stand-ins and plausible. Throws CleanerError "Couldn't check this for {what}:
// {error}. Nothing was copied." when both attempts fail; failures of the run pass through.
std::vector<Detail> extractDetails(const ExtractionPass& pass, const Passages& batch,
                                   llm::ModelRunner& runner);

// Asks once whether each item really is of its kind; gives the values answered yes. Throws
// CleanerError (cleaner "personal") on an answer that does not parse.
QSet<QString> confirmDetails(const Passages& batch, const std::vector<Detail>& items,
                             llm::ModelRunner& runner);

// Stage 1 over the run's current texts; fills the report's `replaced`.
void run_detection_stage(CleaningRun& run);

}  // namespace vantu::cleaners
