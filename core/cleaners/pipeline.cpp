#include "core/cleaners/pipeline.h"

#include "core/base/errors.h"
#include "core/cleaners/catalogue.h"
#include "core/cleaners/company.h"
#include "core/cleaners/detection.h"
#include "core/cleaners/passages.h"
#include "core/cleaners/rewriting.h"

namespace vantu::cleaners {
namespace {

int batch_count(const Passages& passages) { return int(batchPassages(passages).size()); }

// The requests a run expects before any retry, from the collected texts.
int expected_requests(const CleaningRun& run) {
  // Secrets cost one request per batch and personal details two, so with tone added a single batch
  // gives 3 + 1 = 4. Confirmations aren't counted, as their number depends on the answers.
  const Passages live = run.live();
  int total = 0;
  const int passes = (run.chosen(kSecrets) ? 1 : 0) + (run.chosen(kPersonal) ? 2 : 0);
  if (passes > 0) total += passes * batch_count(live);
  if (run.chosen(kCompany)) {
    Passages prose = live;
    std::erase_if(prose, [](const Passage& p) { return p.kind == PassageKind::Code; });
    total += 2 * batch_count(prose);
  }
  // However many of these three are chosen, they share one rewriting pass.
  if (run.chosen(kCompany) || run.chosen(kTone) || run.chosen(kReword)) {
    total += batch_count(run.rewritable());
  }
  return total;
}

}  // namespace

QStringList checked_cleaners(const QStringList& ids) {
  const QStringList unknown = unknown_cleaners(ids);
  if (!unknown.isEmpty()) {
    QStringList valid;
    for (const auto& info : cleanerCatalogue()) valid.append(info.id);
    throw Error(QString("Unknown cleaner \"" + unknown.front() +
                        "\". Choose from: " + valid.join(", ") + u'.')
                    .toStdString());
  }
  return catalogue_order(ids);
}

CleanResult cleanParts(const std::vector<structure::CapturePart>& parts, llm::ModelRunner& runner,
                       const CleanOptions& options) {
  const QStringList cleaners = checked_cleaners(options.cleaners);
  Passages passages = collectPassages(parts);
  CleaningRun run(passages, cleaners, runner, options.onProgress, options.signal);
  run.report.cleaners = cleaners;
  run.set_total(expected_requests(run));

  if (run.chosen(kSecrets) || run.chosen(kPersonal)) run_detection_stage(run);
  QStringList banned;
  if (run.chosen(kCompany)) banned = run_company_stage(run);
  if (run.chosen(kCompany) || run.chosen(kTone) || run.chosen(kReword)) {
    run_rewriting_stage(run, banned);
  }
  return CleanResult{applyPassages(parts, passages, run.changed_texts()), run.report};
}

}  // namespace vantu::cleaners
