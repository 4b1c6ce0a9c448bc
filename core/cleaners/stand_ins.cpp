#include "core/cleaners/stand_ins.h"

#include <QHash>
#include <algorithm>

#include "core/base/text.h"
#include "core/cleaners/regex.h"

namespace vantu::cleaners {
namespace {

bool is_word_like(char32_t c) { return c == U'_' || is_letter_or_number(c); }

// The non-capturing group must hold the whole alternation: without it \A would bind only the first
// alternative and \z only the last.
const QRegularExpression& whole_stand_in_regex() {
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
    for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i) masked[i] = QChar(0);
  }
  return masked;
}

FoundReplacer::FoundReplacer(const Mapping& mapping, LetterCase letter_case) {
  if (mapping.empty()) return;
  std::vector<std::pair<QString, QString>> ordered = mapping;
  // At one position the regex takes the first alternative that matches, so "Tom Reed" has to stand
  // before "Tom". The stable sort keeps equally long values in the given order, and of two
  // duplicates the earlier one wins.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  const bool any_case = letter_case == LetterCase::Any;
  // Stand-ins are recognised by their exact spelling whatever case the values are found in.
  QString pattern = "((?-i:" + ascii_pattern(QStringView(STAND_IN_PATTERN)) + "))";
  const Qt::CaseSensitivity sensitivity = any_case ? Qt::CaseInsensitive : Qt::CaseSensitive;
  std::vector<QString> values;
  for (const auto& entry : ordered) {
    const QString& value = entry.first;
    const bool repeated = std::any_of(values.begin(), values.end(), [&](const QString& v) {
      return v.compare(value, sensitivity) == 0;
    });
    if (value.isEmpty() || repeated) continue;
    values.push_back(value);
    m_replacements.push_back(entry.second);
    pattern += "|(";
    // Each guard is added only where the value has a word character at that end: "C++" may not
    // follow a letter, but anything may follow it.
    if (is_word_like(code_point_at(value, 0))) pattern += "(?<![\\p{L}\\p{N}_])";
    pattern += QRegularExpression::escape(value);
    if (is_word_like(code_point_before(value, value.size()))) pattern += "(?![\\p{L}\\p{N}_])";
    pattern += u')';
  }
  QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
  if (any_case) options |= QRegularExpression::CaseInsensitiveOption;
  m_regex = QRegularExpression(pattern, options);
  m_regex.optimize();
}

QString FoundReplacer::replace(const QString& text) const {
  if (m_replacements.empty()) return text;
  QString out;
  qsizetype last = 0;
  bool replaced = false;
  auto matches = m_regex.globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    if (match.capturedStart(1) >= 0) continue;  // a stand-in stays as it is
    for (std::size_t i = 0; i < m_replacements.size(); ++i) {
      if (match.capturedStart(int(i) + 2) < 0) continue;
      out += QStringView(text).mid(last, match.capturedStart() - last);
      out += m_replacements[i];
      last = match.capturedEnd();
      replaced = true;
      break;
    }
  }
  if (!replaced) return text;
  out += QStringView(text).mid(last);
  return out;
}

bool FoundReplacer::occurs_in(const QString& text) const {
  if (m_replacements.empty()) return false;
  auto matches = m_regex.globalMatch(text);
  while (matches.hasNext()) {
    if (matches.next().capturedStart(1) < 0) return true;
  }
  return false;
}

QString replaceFound(const QString& text, const Mapping& mapping, LetterCase letter_case) {
  if (mapping.empty()) return text;
  return FoundReplacer(mapping, letter_case).replace(text);
}

QString matchCapitalisation(const QString& original, const QString& changed) {
  const char32_t first = code_point_at(original, 0);
  const char32_t changed_first = code_point_at(changed, 0);
  if (!QChar::isUpper(first) || !QChar::isLower(changed_first)) return changed;
  const char32_t upper = QChar::toUpper(changed_first);
  // A code point above 0xFFFF takes two UTF-16 units, and both must be dropped.
  const qsizetype width = changed_first > 0xFFFF ? 2 : 1;
  return QString::fromUcs4(&upper, 1) + changed.mid(width);
}

QString personLabel(int n) {
  QString letters;
  // For n = 27, rest is 28 and gives B, then 27 / 26 = 1 gives A: "AB".
  for (int rest = n + 1; rest > 0; rest = (rest - 1) / 26) {
    letters.prepend(QChar(u'A' + (rest - 1) % 26));
  }
  return "Person " + letters;
}

QString lower_in_place(const QString& text) {
  QString lower = text;
  // QString::toLower can change the length of a text; lowering each unit by itself cannot.
  for (qsizetype i = 0; i < lower.size(); ++i) lower[i] = lower[i].toLower();
  return lower;
}

}  // namespace vantu::cleaners
