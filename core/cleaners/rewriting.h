// The rewriting stage (stage 3 of cleaning, for "company", "tone" and "reword" together): every
// rewritable passage is rewritten once for all chosen cleaners, each rewrite is tested
// (rewrite_checks.h), and failing passages are sent back with their problems, first in their
// batch, then one by one, and for "reword" finally through a narrow word-swap request. A passage
// that still fails stops the cleaning with a message that names it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

#include "core/cleaners/cleaning_run.h"
#include "core/cleaners/detection.h"
#include "core/cleaners/rewrite_checks.h"

namespace vantu::cleaners {

inline constexpr char kRewriteSystemPrompt[] =
    "You are a careful editor. You rewrite passages exactly as instructed and answer with JSON "
    "only.";
inline constexpr char kSwapSystemPrompt[] = "You are a careful editor. You answer with JSON only.";

// One instruction line per chosen rewriting cleaner, in catalogue order.
QStringList rewriteInstructions(const RewriteOptions& options);

// The model's rewrite of a group: texts by the ids it listed, or the parse error's message.
struct RewriteAnswer {
  std::map<int, QString> texts;
  std::optional<QString> error;
};

// One rewrite request for the group at attempt r, with the problems each passage had before.
RewriteAnswer requestRewrite(const Passages& group, const RewriteOptions& options,
                             llm::ModelRunner& runner, int attempt,
                             const std::map<int, QStringList>& history);

// Progress of the retries inside one batch.
struct RewriteProgress {
  std::function<void(int)> add_to_total;
  std::function<void()> count_done;
};

// The accepted texts of the batch's passages by id. Throws CleanerError "Couldn't finish
// "{label}" on the passage "{excerpt}": {problems} Nothing was copied." when a passage still has
// problems after every attempt; failures of the run pass through.
std::map<int, QString> rewriteBatch(const Passages& batch, const RewriteOptions& options,
                                    llm::ModelRunner& runner, const RewriteProgress& progress);

// Replaces a few words of the passage with one-word synonyms the model picks from its
// candidates; nothing when there are too few candidates, the answer does not parse or no swap
// could be made.
std::optional<QString> forceWordSwaps(const Passage& passage, const RewriteOptions& options,
                                      llm::ModelRunner& runner);

// Stage 3 over the run's current texts; fills the report's `rewritten` and `changed`.
void run_rewriting_stage(CleaningRun& run, const QStringList& banned);

}  // namespace vantu::cleaners
