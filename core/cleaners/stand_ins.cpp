#include "core/cleaners/stand_ins.h"

#include <QHash>
#include <algorithm>

#include "core/base/text.h"
#include "core/cleaners/regex.h"

namespace vantu::cleaners {
namespace {

bool is_word_like(char32_t c) { return c == U'_' || is_letter_or_number(c); }

const QRegularExpression& whole_stand_in_regex() {
  // The pattern has two alternatives. Without the group, \A would bind only to the bracketed one
  // and \z only to the person one.
  static const QRegularExpression regex =
      compile_pattern(QString("\\A(?:" + QString::fromUtf16(STAND_IN_PATTERN) + ")\\z"));
  return regex;
}

}  // namespace

const QRegularExpression& stand_in_regex() {
  static const QRegularExpression regex = compile_pattern(QStringView(STAND_IN_PATTERN));
  return regex;
}

bool isStandIn(const QString& text) {
  return whole_stand_in_regex().match(text::trimmed(text)).hasMatch();
}

QString mask_stand_ins(const QString& text) {
  QString masked = text;
  auto matches = stand_in_regex().globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    // Match positions count UTF-16 units, so overwriting unit by unit keeps the length. The
    // matches run over the untouched text, not the copy being written.
    for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i) masked[i] = QChar(0);
  }
  return masked;
}

FoundReplacer::FoundReplacer(const Mapping& mapping) {
  if (mapping.empty()) return;
  std::vector<std::pair<QString, QString>> ordered = mapping;
  // Alternation takes the first branch that fits, so "Reed Hall" must precede "Reed". The stable
  // sort lets the first given of two equal values win.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  QString pattern = "(" + ascii_pattern(QStringView(STAND_IN_PATTERN)) + ")";
  for (const auto& [value, replacement] : ordered) {
    // An empty value would match at every position, and a repeated one could never be reached.
    if (value.isEmpty() || m_by_value.end() != std::find_if(m_by_value.begin(), m_by_value.end(),
                                                            [&v = value](const auto& entry) {
                                                              return entry.first == v;
                                                            })) {
      continue;
    }
    m_by_value.emplace_back(value, replacement);
    pattern += u'|';
    // A boundary is added only at an end that is a word character: "Reed" skips "Reeds", while
    // "C++" still matches before a further "+".
    if (is_word_like(code_point_at(value, 0))) pattern += "(?<![\\p{L}\\p{N}_])";
    pattern += QRegularExpression::escape(value);
    if (is_word_like(code_point_before(value, value.size()))) pattern += "(?![\\p{L}\\p{N}_])";
  }
  m_regex = QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
  m_regex.optimize();
}

QString FoundReplacer::replace(const QString& text) const {
  if (m_by_value.empty()) return text;
  QString out;
  qsizetype last = 0;
  auto matches = m_regex.globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    if (match.capturedStart(1) >= 0) continue;  // a stand-in stays as it is
    const QString value = match.captured(0);
    const auto entry = std::find_if(m_by_value.begin(), m_by_value.end(),
                                    [&](const auto& e) { return e.first == value; });
    if (entry == m_by_value.end()) continue;
    out += QStringView(text).mid(last, match.capturedStart() - last);
    out += entry->second;
    last = match.capturedEnd();
  }
  if (last == 0 && out.isEmpty()) return text;
  out += QStringView(text).mid(last);
  return out;
}

QString replaceFound(const QString& text, const Mapping& mapping) {
  if (mapping.empty()) return text;
  return FoundReplacer(mapping).replace(text);
}

QString matchCapitalisation(const QString& original, const QString& changed) {
  const char32_t first = code_point_at(original, 0);
  const char32_t changed_first = code_point_at(changed, 0);
  if (!QChar::isUpper(first) || !QChar::isLower(changed_first)) return changed;
  const char32_t upper = QChar::toUpper(changed_first);
  // The width is in UTF-16 units: a letter beyond 0xFFFF is a surrogate pair.
  const qsizetype width = changed_first > 0xFFFF ? 2 : 1;
  return QString::fromUcs4(&upper, 1) + changed.mid(width);
}

QString personLabel(int n) {
  QString letters;
  // For n = 26, rest 27 gives A and becomes 1, which gives another A: "AA".
  for (int rest = n + 1; rest > 0; rest = (rest - 1) / 26) {
    letters.prepend(QChar(u'A' + (rest - 1) % 26));
  }
  return "Person " + letters;
}

QString lower_in_place(const QString& text) {
  QString lower = text;
  // QString::toLower may lengthen the text, as for a dotted capital I; the per-unit form cannot.
  for (qsizetype i = 0; i < lower.size(); ++i) lower[i] = lower[i].toLower();
  return lower;
}

}  // namespace vantu::cleaners
