#include "core/cleaners/cleaning_run.h"

#include <algorithm>

#include "core/cleaners/catalogue.h"
#include "core/cleaners/cleaner_errors.h"
#include "core/cleaners/regex.h"
#include "core/structure/text_utils.h"

namespace vantu::cleaners {

CleaningRun::CleaningRun(Passages passages, QStringList cleaners, ModelRun run,
                         ProgressCallback on_progress, std::stop_token stop)
    : m_passages(std::move(passages)),
      m_cleaners(std::move(cleaners)),
      m_run(std::move(run)),
      m_on_progress(std::move(on_progress)),
      m_stop(std::move(stop)),
      m_cleaner(m_cleaners.isEmpty() ? QString(kSecrets) : m_cleaners.front()) {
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
  m_hidden = FoundReplacer(mapping, LetterCase::Any);
  for (QString& text : m_texts) text = matchCapitalisation(text, m_hidden.replace(text));
}

QString CleaningRun::guarded_run(const structure::LayoutRequest& request) const {
  if (m_stop.stop_requested()) throw CleanAbortedError();
  QString answer;
  try {
    if (m_hidden.occurs_in(request.prompt)) {
      structure::LayoutRequest masked = request;
      masked.prompt = m_hidden.replace(request.prompt);
      answer = m_run(masked);
    } else {
      answer = m_run(request);
    }
  } catch (...) {
    // A runner killed because of the stop fails; the stop is what the caller asked for.
    if (m_stop.stop_requested()) throw CleanAbortedError();
    throw;
  }
  if (m_stop.stop_requested()) throw CleanAbortedError();
  return answer;
}

void CleaningRun::report_progress(int extra) {
  m_total += extra;
  if (m_on_progress) m_on_progress(CleaningProgress{m_cleaner, m_done, std::max(m_total, m_done)});
}

}  // namespace vantu::cleaners
