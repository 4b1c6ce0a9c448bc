// The state of one cleaning while its stages run: the passages with their current texts, the
// report being filled in, progress, and the guarded model run that every request goes through.
// Internal to the pipeline (pipeline.h) and its stages; used by one thread at a time.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>
#include <vector>

#include "core/cleaners/cleaning_report.h"
#include "core/cleaners/passages.h"
#include "core/cleaners/stand_ins.h"
#include "core/structure/layout_request.h"

namespace vantu::cleaners {

// One model request in, the model's answer text out. Throws whatever the runner raises.
using ModelRun = std::function<QString(const structure::LayoutRequest& request)>;
using ProgressCallback = std::function<void(const CleaningProgress& progress)>;

class CleaningRun {
 public:
  CleaningRun(Passages passages, QStringList cleaners, ModelRun run, ProgressCallback on_progress,
              std::stop_token stop);

  bool chosen(const char* cleaner) const { return m_cleaners.contains(QLatin1String(cleaner)); }
  const QStringList& cleaners() const { return m_cleaners; }

  const Passages& passages() const { return m_passages; }
  const QString& text(int id) const { return m_texts[std::size_t(id)]; }
  // A new current text, with every hidden value in it hidden again.
  void set_text(int id, const QString& text) { m_texts[std::size_t(id)] = m_hidden.replace(text); }

  // Hides the mapping's values, in any letter case, in every current text and in every text and
  // prompt from now on: once hidden, a value never comes back, whatever a later answer holds.
  void hide(const Mapping& mapping);
  // What finds the hidden values (nothing before hide).
  const FoundReplacer& hidden() const { return m_hidden; }
  // Every passage with its current text.
  Passages current() const;
  // The current passages whose text holds a Unicode letter or number.
  Passages live() const;
  // The live passages other than code, headings and cells of fewer than 4 words.
  Passages rewritable() const;
  // New texts of the passages whose current text differs from the collected one.
  PassageTexts changed_texts() const;

  // Runs one request, its prompt without hidden values, unless the stop was asked for before or
  // during it; then throws CleanAbortedError (an answer that arrives after the stop is thrown
  // away). Failures of the run itself pass through unchanged.
  QString guarded_run(const structure::LayoutRequest& request) const;

  void set_cleaner(const QString& cleaner) { m_cleaner = cleaner; }
  void set_total(int total) { m_total = total; }
  void count_done(int amount = 1) { m_done += amount; }
  // Adds `extra` to the total and tells the caller where the cleaning stands.
  void report_progress(int extra = 0);

  CleaningReport report;

 private:
  Passages m_passages;
  std::vector<QString> m_texts;
  FoundReplacer m_hidden;
  QStringList m_cleaners;
  ModelRun m_run;
  ProgressCallback m_on_progress;
  std::stop_token m_stop;
  QString m_cleaner;
  int m_done = 0;
  int m_total = 0;
};

}  // namespace vantu::cleaners
