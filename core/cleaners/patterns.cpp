#include "core/cleaners/patterns.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "core/base/text.h"
#include "core/cleaners/regex.h"
#include "core/structure/text_utils.h"

namespace vantu::cleaners {
namespace {

using Test = bool (*)(const QString&);

struct PatternRow {
  const char16_t* pattern;
  bool case_insensitive;
  Test test;  // nullptr: every match counts
  const char* kind;
  bool crosses_lines = false;  // a match may hold a line feed (the pattern has \s outside [^...])
};

struct CompiledRow {
  QRegularExpression regex;
  Test test;
  QString kind;
  bool crosses_lines;
};

// Long texts are searched a stretch of whole lines at a time, every pattern over one stretch
// before the next, so the stretch stays in the processor's cache: on 10 MB that is a quarter
// faster than running each pattern over the whole text. It finds exactly the same matches: a
// pattern whose matches never hold a line feed sees a line feed just before and after a stretch
// as the start and end of its subject, and patterns that can cross lines still see the whole text.
constexpr qsizetype kStretch = 128 * 1024;

bool luhn_of_digits(const QString& match) {
  QString digits;
  for (QChar c : match) {
    if (c >= u'0' && c <= u'9') digits.append(c);
  }
  return luhnValid(digits);
}

// The documented prefixes of rows 2 to 10: AWS "AKIA"/"ASIA"; GitHub "ghp", "gho", "ghu", "ghs",
// "ghr" and "github_pat_"; GitLab "glpat-"; Slack "xox" + type letter; Stripe "sk", "rk", "pk"
// and "whsec_"; Google "AIza"; OpenAI and Anthropic "sk-" with "proj-" or "ant-".
constexpr PatternRow kSecretRows[] = {
    {u"-----(?:BEGIN|END) (?:[A-Z]+ )*PRIVATE KEY-----", false, nullptr, "private key"},
    {u"\\b(?:AKIA|ASIA)[A-Z0-9]{16}\\b", false, nullptr, "API key"},
    {u"\\b(?:ghp|gho|ghu|ghs|ghr)_[A-Za-z0-9]{30,}\\b", false, nullptr, "token"},
    {u"\\bgithub_pat_[A-Za-z0-9_]{22,}\\b", false, nullptr, "token"},
    {u"\\bglpat-[A-Za-z0-9_-]{20,}\\b", false, nullptr, "token"},
    {u"\\bxox[abprs]-[A-Za-z0-9-]{10,}\\b", false, nullptr, "token"},
    {u"\\b(?:sk|rk|pk)_(?:live|test)_[A-Za-z0-9]{16,}\\b", false, nullptr, "API key"},
    {u"\\bwhsec_[A-Za-z0-9]{20,}\\b", false, nullptr, "secret"},
    {u"\\bAIza[A-Za-z0-9_-]{35}\\b", false, nullptr, "API key"},
    {u"\\bsk-(?:(?:ant|proj)-)?[A-Za-z0-9_-]{20,}", false, nullptr, "API key"},
    // The first run is taken whole and skipped on failure, as the e-mail pattern's local part.
    {u"\\beyJ[A-Za-z0-9_-]{8,}+(*SKIP)\\.[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}", false, nullptr,
     "token"},
    {u"\\bBearer\\s+([A-Za-z0-9._~+/-]{16,}=*)", false, nullptr, "token", true},
    // The scheme is taken whole and skipped on failure, as the e-mail pattern's local part.
    {u"\\b[A-Za-z][A-Za-z0-9+.-]*+(*SKIP)://[^\\s:@/]+:[^\\s@/]+@[^\\s'\"<>]+", true, nullptr,
     "connection string"},
    {u"\\b(?:password|passwd|pwd|passcode|secret|client_secret|api[_-]?key|apikey|"
     "access[_-]?token|auth[_-]?token|refresh[_-]?token|token|private[_-]?key)\\b"
     "[\"']?\\s*[:=]\\s*[\"']?([^\\s\"',;]{4,})",
     true, nullptr, "password", true},
    {u"\\b(?:(?:25[0-5]|2[0-4]\\d|1?\\d?\\d)\\.){3}(?:25[0-5]|2[0-4]\\d|1?\\d?\\d)\\b", false,
     nullptr, "IP address"},
};

constexpr PatternRow kPersonalRows[] = {
    {kEmailPattern, false, nullptr, "email"},
    {u"\\b(?:\\d[ -]?){12,18}\\d\\b", false, luhn_of_digits, "card number"},
    {u"\\b[A-Z]{2}\\d{2}(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,3})?\\b", false, ibanValid,
     "account number"},
    {u"\\b\\d{3}-\\d{2}-\\d{4}\\b", false, nullptr, "ID number"},
    {u"\\b[A-CEGHJ-PR-TW-Z]{2} ?\\d{2} ?\\d{2} ?\\d{2} ?[A-D]\\b", false, nullptr, "ID number"},
    {u"(?<![\\w+])(?:\\+\\d{1,3}[ .-]?)?(?:\\(\\d{1,5}\\)[ .-]?)?\\d{2,6}(?:[ .-]\\d{2,6}){1,4}"
     "(?![\\w])",
     false, phoneLooksReal, "phone"},
};

template <std::size_t N>
std::vector<CompiledRow> compile_rows(const PatternRow (&rows)[N]) {
  std::vector<CompiledRow> compiled;
  for (const auto& row : rows) {
    compiled.push_back({compile_pattern(QStringView(row.pattern), row.case_insensitive), row.test,
                        QString::fromUtf8(row.kind), row.crosses_lines});
  }
  return compiled;
}

const std::vector<CompiledRow>& table_rows(PatternTable table) {
  static const std::vector<CompiledRow> secrets = compile_rows(kSecretRows);
  static const std::vector<CompiledRow> personal = compile_rows(kPersonalRows);
  return table == PatternTable::Secrets ? secrets : personal;
}

bool is_ascii_digit(QChar c) { return c >= u'0' && c <= u'9'; }

qsizetype count_ascii_digits(const QString& text) {
  return std::count_if(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool is_ascii_letter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool matches(const QRegularExpression& regex, const QString& text) {
  return regex.match(text).hasMatch();
}

}  // namespace

const QStringList& secret_kinds() {
  static const QStringList kinds = {"password",          "API key", "token",     "private key",
                                    "connection string", "secret",  "IP address"};
  return kinds;
}

const QStringList& personal_kinds() {
  static const QStringList kinds = {"name",      "email",       "phone",          "address",
                                    "ID number", "card number", "account number", "date of birth"};
  return kinds;
}

QStringList pattern_sources(PatternTable table) {
  QStringList sources;
  auto add = [&sources](const auto& rows) {
    for (const auto& row : rows) {
      const QString pattern = QString::fromUtf16(row.pattern);
      sources.append(row.case_insensitive ? "(?i:" + pattern + ")" : pattern);
    }
  };
  if (table == PatternTable::Secrets) {
    add(kSecretRows);
  } else {
    add(kPersonalRows);
  }
  return sources;
}

std::vector<Span> runPatterns(PatternTable table, const QString& text) {
  // Stretches of whole lines: each ends just after a line feed, or at the end of the text.
  std::vector<qsizetype> ends;
  for (qsizetype at = 0; at < text.size();) {
    const qsizetype feed = at + kStretch < text.size() ? text.indexOf(u'\n', at + kStretch) : -1;
    at = feed < 0 ? text.size() : feed + 1;
    ends.push_back(at);
  }
  const auto& rows = table_rows(table);
  std::vector<std::vector<Span>> per_row(rows.size());
  auto search = [&text, &per_row, &rows](std::size_t r, qsizetype from, qsizetype to) {
    const CompiledRow& row = rows[r];
    const bool captures = row.regex.captureCount() > 0;
    auto found = row.regex.globalMatch(QStringView(text).mid(from, to - from));
    while (found.hasNext()) {
      const auto match = found.next();
      const QStringView value = match.capturedView(captures ? 1 : 0);
      if (value.isEmpty() || (row.test && !row.test(value.toString()))) continue;
      const qsizetype offset = captures ? match.capturedView(0).indexOf(value) : 0;
      const qsizetype start = from + match.capturedStart(0) + offset;
      per_row[r].push_back(Span{start, start + value.size(), row.kind});
    }
  };
  qsizetype from = 0;
  for (qsizetype to : ends) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (!rows[r].crosses_lines) search(r, from, to);
    }
    from = to;
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].crosses_lines) search(r, 0, text.size());
  }
  std::vector<Span> spans;
  for (const auto& row_spans : per_row)
    spans.insert(spans.end(), row_spans.begin(), row_spans.end());
  return spans;
}

std::vector<Span> mergeSpans(std::vector<Span> spans) {
  std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    if (a.start != b.start) return a.start < b.start;
    return (a.end - a.start) > (b.end - b.start);
  });
  std::vector<Span> kept;
  for (auto& span : spans) {
    if (!kept.empty() && span.start < kept.back().end) {
      Span& last = kept.back();
      if (span.end - span.start > last.end - last.start) {
        last = std::move(span);
      } else if (span.end > last.end) {
        last.end = span.end;
      }
      continue;
    }
    kept.push_back(std::move(span));
  }
  return kept;
}

std::vector<Span> findHighEntropy(const QString& text) {
  // Only from the start of a run: a match always takes its run whole from the run's first
  // character, and without this a run of 31 costs 31 tries of up to 31 characters.
  static const QRegularExpression run =
      compile_pattern(u"(?<![A-Za-z0-9+/_-])[A-Za-z0-9+/_-]{32,}={0,2}");
  std::vector<Span> spans;
  auto found = run.globalMatch(text);
  while (found.hasNext()) {
    const auto match = found.next();
    const QStringView value = QStringView(text).mid(match.capturedStart(), match.capturedLength());
    bool lower = false, upper = false, digit = false;
    std::array<int, 128> counts{};
    for (QChar c : value) {
      lower |= c >= u'a' && c <= u'z';
      upper |= c >= u'A' && c <= u'Z';
      digit |= c >= u'0' && c <= u'9';
      ++counts[c.unicode() & 0x7F];
    }
    if (!lower || !upper || !digit) continue;
    double entropy = 0;
    for (int count : counts) {
      if (count == 0) continue;
      const double p = double(count) / double(value.size());
      entropy -= p * std::log2(p);
    }
    if (entropy >= 4) spans.push_back(Span{match.capturedStart(), match.capturedEnd(), "secret"});
  }
  return spans;
}

std::vector<Detail> detectDetails(const QString& text, bool secrets, bool personal) {
  std::vector<Detail> details;
  auto add = [&](const std::vector<Span>& spans) {
    for (const auto& span : spans) {
      details.push_back(Detail{text.mid(span.start, span.end - span.start), span.kind});
    }
  };
  if (secrets) {
    std::vector<Span> spans = runPatterns(PatternTable::Secrets, text);
    std::vector<Span> entropy = findHighEntropy(text);
    spans.insert(spans.end(), entropy.begin(), entropy.end());
    add(mergeSpans(std::move(spans)));
  }
  if (personal) add(mergeSpans(runPatterns(PatternTable::Personal, text)));
  return details;
}

bool luhnValid(const QString& digits) {
  if (digits.size() < 13 || digits.size() > 19) return false;
  int sum = 0;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    const QChar c = digits[digits.size() - 1 - i];
    if (c < u'0' || c > u'9') return false;
    int digit = c.unicode() - u'0';
    if (i % 2 == 1) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
  }
  return sum % 10 == 0;
}

bool ibanValid(const QString& match) {
  QString compact = match;
  compact.remove(u' ');
  if (compact.size() < 15 || compact.size() > 34) return false;
  const QString moved = compact.mid(4) + compact.left(4);
  int remainder = 0;
  for (QChar c : moved) {
    if (c >= u'0' && c <= u'9') {
      remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
    } else if (c >= u'A' && c <= u'Z') {
      const int number = c.unicode() - u'A' + 10;
      remainder = (remainder * 100 + number) % 97;
    } else {
      return false;
    }
  }
  return remainder == 1;
}

// Four digits, a hyphen, two digits, a hyphen, two digits, and nothing else. Written out rather
// than matched: it runs for every phone-like number of a text.
bool date_form(const QString& text) {
  if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return false;
  for (qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!is_ascii_digit(text[i])) return false;
  }
  return true;
}

// Digits, then one or more groups of a full stop and digits, and nothing else.
bool dotted_number(const QString& text) {
  bool after_dot = true;  // a run of digits must start here
  bool dots = false;
  for (QChar c : text) {
    if (is_ascii_digit(c)) {
      after_dot = false;
    } else if (c == u'.' && !after_dot) {
      after_dot = dots = true;
    } else {
      return false;
    }
  }
  return dots && !after_dot;
}

bool phoneLooksReal(const QString& match) {
  const qsizetype digits = count_ascii_digits(match);
  if (digits < 9 || digits > 15) return false;
  if (date_form(match) || dotted_number(match)) return false;
  return match.startsWith(u'+') || match.contains(u'(') || match.contains(u' ') ||
         match.contains(u'.') || match.contains(u'-');
}

bool validateFound(const QString& kind, const QString& value_in) {
  static const QRegularExpression email = compile_pattern(u"\\A[^\\s@]+@[^\\s@]+\\.[^\\s@]+\\z");
  static const QRegularExpression month = compile_pattern(
      u"\\b(?:jan|feb|mar|apr|may|jun|jul|aug|sep|sept|oct|nov|dec)[a-z]*\\b", true);
  static const QRegularExpression numeric_date =
      compile_pattern(u"\\d{1,4}[./-]\\d{1,2}[./-]\\d{1,4}");
  static const QRegularExpression ipv4 = compile_pattern(u"\\A\\d{1,3}(?:\\.\\d{1,3}){3}\\z");
  static const QRegularExpression ipv6ish = compile_pattern(u"\\A[0-9A-Fa-f:]{6,}\\z");

  const QString value = text::trimmed(value_in);
  if (value.size() < 2 || value.size() > 300) return false;
  const qsizetype digits = count_ascii_digits(value);
  const qsizetype words = structure::countWords(value);
  auto only = [&value](const std::function<bool(QChar)>& allowed) {
    return std::all_of(value.begin(), value.end(), allowed);
  };

  if (kind == "email") return matches(email, value);
  if (kind == "phone") {
    for (qsizetype i = 0; i + 1 < value.size(); ++i) {
      if (is_ascii_letter(value[i]) && is_ascii_letter(value[i + 1])) return false;
    }
    return digits >= 7 && digits <= 15;
  }
  if (kind == "card number") {
    return digits >= 13 && digits <= 19 &&
           only([](QChar c) { return (c >= u'0' && c <= u'9') || text::is_space(c) || c == u'-'; });
  }
  if (kind == "account number") {
    return digits >= 6 && only([](QChar c) {
             return is_ascii_letter(c) || (c >= u'0' && c <= u'9') || text::is_space(c) ||
                    c == u'-';
           });
  }
  if (kind == "ID number") return digits >= 1 && words <= 4;
  if (kind == "date of birth") {
    return digits >= 1 && !value.contains(u'%') &&
           (matches(month, value) || matches(numeric_date, value));
  }
  if (kind == "address") return words >= 2;
  if (kind == "name") {
    return QChar::isUpper(code_point_at(value, 0)) && words <= 5 && digits == 0;
  }
  if (kind == "IP address") return matches(ipv4, value) || matches(ipv6ish, value);
  if (kind == "connection string") return value.contains("://") || value.contains(u'=');
  return !std::any_of(value.begin(), value.end(), text::is_space) || words <= 6;
}

}  // namespace vantu::cleaners
