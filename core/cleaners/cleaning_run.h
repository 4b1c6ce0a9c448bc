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
  void set_text(int id, QString text) { m_texts[std::size_t(id)] = std::move(text); }
  // Every passage with its current text.
  Passages current() const;
  // The current passages whose text holds a Unicode letter or number.
  Passages live() const;
  // The live passages other than code, headings and cells of fewer than 4 words.
  Passages rewritable() const;
  // New texts of the passages whose current text differs from the collected one.
  PassageTexts changed_texts() const;

  // Runs one request unless the stop was asked for before or during it; then throws
  // CleanAbortedError (an answer that arrives after the stop is thrown away). Failures of the
  // run itself pass through unchanged.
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
  QStringList m_cleaners;
  ModelRun m_run;
  ProgressCallback m_on_progress;
  std::stop_token m_stop;
  QString m_cleaner;
  int m_done = 0;
  int m_total = 0;
};

}  // namespace vantu::cleaners
