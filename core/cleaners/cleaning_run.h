// The state of one cleaning while its stages run: the passages with their current texts, the
// report being filled in, progress, and the guarded runner that every model request goes through.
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
#include "core/llm/model_runner.h"

namespace vantu::cleaners {

using ProgressCallback = std::function<void(const CleaningProgress& progress)>;

class CleaningRun {
 public:
  CleaningRun(Passages passages, QStringList cleaners, llm::ModelRunner& runner,
              ProgressCallback on_progress, std::stop_token stop);
  CleaningRun(const CleaningRun&) = delete;
  CleaningRun& operator=(const CleaningRun&) = delete;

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

  // The runner the stages send every request to: it runs each prompt without hidden values, under
  // the cleaning's stop token as well as the one given, and throws StoppedError when either is
  // requested before or during a request (an answer that arrives after the stop is thrown away).
  // Failures of the run itself pass through unchanged.
  llm::ModelRunner& guarded() { return m_guarded; }

  void set_cleaner(const QString& cleaner) { m_cleaner = cleaner; }
  void set_total(int total) { m_total = total; }
  void count_done(int amount = 1) { m_done += amount; }
  // Adds `extra` to the total and tells the caller where the cleaning stands.
  void report_progress(int extra = 0);

  CleaningReport report;

 private:
  class Guard : public llm::ModelRunner {
   public:
    explicit Guard(const CleaningRun& run) : m_run(run) {}
    QString run(const llm::ModelRequest& request, std::stop_token stop) override;

   private:
    const CleaningRun& m_run;
  };

  Passages m_passages;
  std::vector<QString> m_texts;
  FoundReplacer m_hidden;
  QStringList m_cleaners;
  llm::ModelRunner& m_runner;
  Guard m_guarded{*this};
  ProgressCallback m_on_progress;
  std::stop_token m_stop;
  QString m_cleaner;
  int m_done = 0;
  int m_total = 0;
};

}  // namespace vantu::cleaners
