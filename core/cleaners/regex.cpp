/*
 * Turns a pattern's shorthand escapes into explicit character lists and compiles the result, and
 * lets callers walk UTF-16 text by code point. A pattern enters through compile_pattern, which
 * picks the mode and calls ascii_pattern; that scans it once and hands each backslash pair to
 * append_escape. The code point readers hold no state and answer 0 outside the text, so a caller
 * can look past either end without a check of its own.
 */
#include "core/cleaners/regex.h"

#include <QtGlobal>

namespace vantu::cleaners {
namespace {

// These lists carry no brackets, so append_escape can drop them into a class that is already open:
// `[^\s)]` must not gain a second `[`.
constexpr char16_t kWordItems[] = u"A-Za-z0-9_";
constexpr char16_t kDigitItems[] = u"0-9";
constexpr char16_t kSpaceItems[] =
    u" \\t\\n\\x0B\\f\\r\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    "\\x{205F}\\x{3000}\\x{FEFF}";
// Holds where exactly one side is a word character. At either end of the text the negative
// lookaround succeeds, so a word there still has its boundary.
constexpr char16_t kBoundary[] =
    u"(?:(?<=[A-Za-z0-9_])(?![A-Za-z0-9_])|(?<![A-Za-z0-9_])(?=[A-Za-z0-9_]))";

// The members a class escape stands for in ASCII, or none for an escape kept as it is.
const char16_t* class_items(QChar escape, bool only_spaces) {
  if (escape == u's') return kSpaceItems;
  if (only_spaces) return nullptr;
  if (escape == u'w') return kWordItems;
  if (escape == u'd') return kDigitItems;
  return nullptr;
}

// The escape `\e` of a pattern, as its ASCII form, inside a class or outside one.
void append_escape(QString& out, QChar e, bool in_class, bool only_spaces) {
  if (const char16_t* items = class_items(e, only_spaces)) {
    if (in_class) {
      out.append(QStringView(items));
    } else {
      out.append(u'[').append(QStringView(items)).append(u']');
    }
  } else if (e == u'b' && !in_class && !only_spaces) {
    // Inside a class `\b` means backspace, so it is expanded outside one only.
    out.append(QStringView(kBoundary));
  } else {
    out.append(u'\\').append(e);
  }
}

}  // namespace

QString ascii_pattern(QStringView pattern, bool only_spaces) {
  QString out;
  out.reserve(pattern.size() * 2);
  bool in_class = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'\\' && i + 1 < pattern.size()) {
      // Taking both characters at once keeps `\[` from opening a class, and keeps an escaped
      // backslash followed by an s from being read as `\s`.
      append_escape(out, pattern[++i], in_class, only_spaces);
      continue;
    }
    if (!in_class && c == u'[') {
      in_class = true;
      out.append(c);
      // A ']' right after '[' or '[^' is a literal member, not the end of the class.
      if (i + 1 < pattern.size() && pattern[i + 1] == u'^') out.append(pattern[++i]);
      if (i + 1 < pattern.size() && pattern[i + 1] == u']') out.append(pattern[++i]);
      continue;
    }
    if (in_class && c == u']') in_class = false;
    out.append(c);
  }
  return out;
}

QRegularExpression compile_pattern(QStringView pattern, bool case_insensitive) {
  const bool unicode = pattern.contains(u"\\p");
  QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
  if (unicode) options |= QRegularExpression::UseUnicodePropertiesOption;
  if (case_insensitive) options |= QRegularExpression::CaseInsensitiveOption;
  QRegularExpression regex(ascii_pattern(pattern, !unicode), options);
  if (!regex.isValid()) {
    qFatal("cleaner pattern does not compile: %s at %lld", qPrintable(regex.errorString()),
           static_cast<long long>(regex.patternErrorOffset()));
  }
  regex.optimize();
  return regex;
}

bool is_letter_or_number(char32_t c) { return QChar::isLetterOrNumber(c); }

char32_t code_point_at(QStringView text, qsizetype i) {
  if (i < 0 || i >= text.size()) return 0;
  const QChar c = text[i];
  // A surrogate without its partner comes back as its own value.
  if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    return QChar::surrogateToUcs4(c, text[i + 1]);
  }
  return c.unicode();
}

char32_t code_point_before(QStringView text, qsizetype i) {
  if (i <= 0 || i > text.size()) return 0;
  const QChar c = text[i - 1];
  if (c.isLowSurrogate() && i >= 2 && text[i - 2].isHighSurrogate()) {
    return QChar::surrogateToUcs4(text[i - 2], c);
  }
  return c.unicode();
}

bool has_letter_or_number(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char32_t c = code_point_at(text, i);
    if (is_letter_or_number(c)) return true;
    if (c > 0xFFFF) ++i;
  }
  return false;
}

}  // namespace vantu::cleaners
