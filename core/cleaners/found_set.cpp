#include "core/cleaners/found_set.h"

#include <QSet>
#include <algorithm>

#include "core/base/text.h"
#include "core/structure/text_utils.h"

namespace vantu::cleaners {
namespace {

// A value with the stand-in it was given and its kind.
struct Labelled {
  QString value;
  QString kind;
  QString stand_in;
};

// Works kind by kind, in the order kinds first appear. A lone password becomes `[password]`; two
// become `[password 1]` and `[password 2]`.
std::vector<Labelled> label(const std::vector<Detail>& chosen) {
  QStringList kinds;
  for (const auto& item : chosen) {
    if (!kinds.contains(item.kind)) kinds.append(item.kind);
  }
  std::vector<Labelled> out;
  for (const auto& kind : kinds) {
    std::vector<Detail> values;
    std::copy_if(chosen.begin(), chosen.end(), std::back_inserter(values),
                 [&kind](const Detail& d) { return d.kind == kind; });
    if (kind == "name") {
      // Longer names must come first: "Tom Reed" has its label by the time "Reed" looks for one to
      // share. The stable sort keeps the order of finding among equals.
      std::stable_sort(values.begin(), values.end(), [](const Detail& a, const Detail& b) {
        return structure::countWords(a.value) > structure::countWords(b.value);
      });
      std::vector<Labelled> named;
      int next = 0;
      for (const auto& value : values) {
        // Compares with single words, so "Reed" matches "Tom Reed" but "Tom Reed" does not match
        // "Tom Reed Jones". If several names hold the word, the earliest is used.
        const auto earlier = std::find_if(named.begin(), named.end(), [&](const Labelled& l) {
          return structure::splitWords(l.value).contains(value.value, Qt::CaseInsensitive);
        });
        // `next` moves on only when a new label is given, so sharing leaves no gaps.
        named.push_back(
            {value.value, kind, earlier != named.end() ? earlier->stand_in : personLabel(next++)});
      }
      out.insert(out.end(), named.begin(), named.end());
      continue;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      const QString blank = values.size() == 1 ? u'[' + kind + u']'
                                               : u'[' + kind + u' ' + QString::number(i + 1) + u']';
      out.push_back({values[i].value, kind, blank});
    }
  }
  return out;
}

}  // namespace

// The first spelling and kind stay; a later one that differs only in letter case is ignored.
void FoundSet::add(const QString& value, const QString& kind) {
  const QString trimmed = text::trimmed(value);
  if (trimmed.size() < 2 || isStandIn(trimmed)) return;
  if (std::any_of(m_items.begin(), m_items.end(), [&trimmed](const Detail& d) {
        return d.value.compare(trimmed, Qt::CaseInsensitive) == 0;
      })) {
    return;
  }
  m_items.push_back(Detail{trimmed, kind});
}

Mapping FoundSet::map(const std::optional<QString>& text) const {
  std::vector<Detail> chosen = m_items;
  if (text) {
    std::vector<const Detail*> longest_first;
    for (const auto& item : m_items) longest_first.push_back(&item);
    std::stable_sort(
        longest_first.begin(), longest_first.end(),
        [](const Detail* a, const Detail* b) { return a->value.size() > b->value.size(); });
    QString copy = *text;
    QSet<QString> occurring;
    for (const Detail* item : longest_first) {
      // cannot occur; spares compiling a pattern
      if (!copy.contains(item->value, Qt::CaseInsensitive)) continue;
      const QString replaced =
          replaceFound(copy, {{item->value, QString(QChar(0))}}, LetterCase::Any);
      if (replaced != copy) occurring.insert(item->value);
      copy = replaced;
    }
    // Filters the list in its order of finding, so the longest-first order does not affect
    // numbering.
    std::erase_if(chosen, [&occurring](const Detail& d) { return !occurring.contains(d.value); });
  }
  Mapping mapping;
  for (auto& labelled : label(chosen)) mapping.emplace_back(labelled.value, labelled.stand_in);
  return mapping;
}

std::vector<std::pair<QString, int>> FoundSet::counts(const QString& text) const {
  return counts_of(map(text));
}

std::vector<std::pair<QString, int>> FoundSet::counts_of(const Mapping& mapping) const {
  std::vector<Detail> chosen;
  for (const auto& [value, stand_in] : mapping) {
    for (const auto& item : m_items) {
      if (item.value == value) chosen.push_back(Detail{stand_in, item.kind});
    }
  }
  std::vector<std::pair<QString, int>> per_kind;
  QSet<QString> seen;
  for (const auto& [stand_in, kind] : chosen) {
    auto entry = std::find_if(per_kind.begin(), per_kind.end(),
                              [&k = kind](const auto& e) { return e.first == k; });
    if (entry == per_kind.end()) {
      per_kind.emplace_back(kind, 0);
      // Adding an entry can move the vector's storage, so the iterator is taken again.
      entry = per_kind.end() - 1;
    }
    if (!seen.contains(stand_in)) {
      seen.insert(stand_in);
      ++entry->second;
    }
  }
  return per_kind;
}

// Maps without the text, so with two emails found, a text holding only the first gets `[email 1]`,
// where `map(text)` would give `[email]`.
QString FoundSet::apply(const QString& text) const {
  return replaceFound(text, map(), LetterCase::Any);
}

}  // namespace vantu::cleaners
