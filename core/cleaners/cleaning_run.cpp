/*
 * Holds the working texts of one cleaning and passes the stages' model requests through Guard. The
 * collected passages stay unchanged while m_texts takes the edits, so changed_texts can compare
 * the two at the end. After hide, the same replacer masks each prompt and each text set later.
 * Guard turns a failure or an answer that comes after a stop into StoppedError.
 */
#include "core/cleaners/cleaning_run.h"

#include <algorithm>

#include "core/base/errors.h"
#include "core/cleaners/catalogue.h"
#include "core/cleaners/regex.h"
#include "core/structure/text_utils.h"

namespace vantu::cleaners {

CleaningRun::CleaningRun(Passages passages, QStringList cleaners, llm::ModelRunner& runner,
                         ProgressCallback on_progress, std::stop_token stop)
    : m_passages(std::move(passages)),
      m_cleaners(std::move(cleaners)),
      m_runner(runner),
      m_on_progress(std::move(on_progress)),
      m_stop(std::move(stop)),
      m_cleaner(m_cleaners.isEmpty() ? QString(kSecrets) : m_cleaners.front()) {
  // Texts are stored by position but looked up by passage id, so ids must run 0, 1, 2 in passage
  // order.
  m_texts.reserve(m_passages.size());
  for (const auto& passage : m_passages) m_texts.push_back(passage.text);
}

Passages CleaningRun::current() const {
  Passages out = m_passages;
  for (auto& passage : out) passage.text = text(passage.id);
  return out;
}

Passages CleaningRun::live() const {
  Passages out = current();
  std::erase_if(out, [](const Passage& p) { return !has_letter_or_number(p.text); });
  return out;
}

Passages CleaningRun::rewritable() const {
  Passages out = live();
  std::erase_if(out, [](const Passage& p) {
    if (p.kind == PassageKind::Code) return true;
    const bool short_kind = p.kind == PassageKind::Heading || p.kind == PassageKind::Cell;
    // A three-word heading is left out and a four-word one stays; kinds other than heading and
    // cell have no minimum here.
    return short_kind && structure::countWords(p.text) < 4;
  });
  return out;
}

PassageTexts CleaningRun::changed_texts() const {
  PassageTexts changed;
  for (const auto& passage : m_passages) {
    if (text(passage.id) != passage.text) changed.emplace(passage.id, text(passage.id));
  }
  return changed;
}

void CleaningRun::hide(const Mapping& mapping) {
  // The replacer is built from this mapping alone, so one call must carry every value to hide.
  m_hidden = FoundReplacer(mapping, LetterCase::Any);
  for (QString& text : m_texts) text = matchCapitalisation(text, m_hidden.replace(text));
}

QString CleaningRun::Guard::run(const llm::ModelRequest& request, std::stop_token stop) {
  const std::stop_token& own = m_run.m_stop;
  const auto stopped = [&] { return own.stop_requested() || stop.stop_requested(); };
  if (stopped()) throw StoppedError();
  QString answer;
  try {
    const FoundReplacer& hidden = m_run.m_hidden;
    if (hidden.occurs_in(request.prompt)) {
      // The caller's request is const, so the masking works on a copy.
      llm::ModelRequest masked = request;
      masked.prompt = hidden.replace(request.prompt);
      // A fixed part the masking changed is no longer the one of its kind.
      if (!masked.prompt.startsWith(request.prompt.left(request.prefix))) masked.prefix = 0;
      answer = m_run.m_runner.run(masked, own);
    } else {
      answer = m_run.m_runner.run(request, own);
    }
  } catch (...) {
    // A runner killed because of the stop fails; the stop is what the caller asked for.
    if (stopped()) throw StoppedError();
    throw;
  }
  if (stopped()) throw StoppedError();
  return answer;
}

void CleaningRun::report_progress(int extra) {
  m_total += extra;
  // With 3 expected and 4 done it reports 4 of 4; m_total itself stays 3.
  if (m_on_progress) m_on_progress(CleaningProgress{m_cleaner, m_done, std::max(m_total, m_done)});
}

}  // namespace vantu::cleaners
