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
};

struct CompiledRow {
  QRegularExpression regex;
  Test test;
  QString kind;
};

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
    {u"\\bBearer\\s+([A-Za-z0-9._~+/-]{16,}=*)", false, nullptr, "token"},
    // The scheme is taken whole and skipped on failure, as the e-mail pattern's local part.
    {u"\\b[A-Za-z][A-Za-z0-9+.-]*+(*SKIP)://[^\\s:@/]+:[^\\s@/]+@[^\\s'\"<>]+", true, nullptr,
     "connection string"},
    {u"\\b(?:password|passwd|pwd|passcode|secret|client_secret|api[_-]?key|apikey|"
     "access[_-]?token|auth[_-]?token|refresh[_-]?token|token|private[_-]?key)\\b"
     "[\"']?\\s*[:=]\\s*[\"']?([^\\s\"',;]{4,})",
     true, nullptr, "password"},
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
                        QString::fromUtf8(row.kind)});
  }
  return compiled;
}

const std::vector<CompiledRow>& table_rows(PatternTable table) {
  static const std::vector<CompiledRow> secrets = compile_rows(kSecretRows);
  static const std::vector<CompiledRow> personal = compile_rows(kPersonalRows);
  return table == PatternTable::Secrets ? secrets : personal;
}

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

std::vector<Span> runPatterns(PatternTable table, const QString& text) {
  std::vector<Span> spans;
  for (const auto& row : table_rows(table)) {
    const bool captures = row.regex.captureCount() > 0;
    auto found = row.regex.globalMatch(text);
    while (found.hasNext()) {
      const auto match = found.next();
      const QString value = captures ? match.captured(1) : match.captured(0);
      if (value.isEmpty() || (row.test && !row.test(value))) continue;
      const qsizetype offset = captures ? match.captured(0).indexOf(value) : 0;
      const qsizetype start = match.capturedStart(0) + offset;
      spans.push_back(Span{start, start + value.size(), row.kind});
    }
  }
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
  static const QRegularExpression run = compile_pattern(u"[A-Za-z0-9+/_-]{32,}={0,2}");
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

bool phoneLooksReal(const QString& match) {
  static const QRegularExpression date = compile_pattern(u"\\A\\d{4}-\\d{2}-\\d{2}\\z");
  static const QRegularExpression dotted = compile_pattern(u"\\A\\d+(?:\\.\\d+)+\\z");
  const qsizetype digits = count_ascii_digits(match);
  if (digits < 9 || digits > 15) return false;
  if (matches(date, match) || matches(dotted, match)) return false;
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
