// Detection patterns: the first layer of the "secrets" and "personal" cleaners. Fixed patterns with
// checksums and plausibility tests find well-formed details (keys and tokens of known services,
// card and account numbers, e-mail addresses, phone numbers) in one text; validateFound is the
// plausibility test every detail the model lists must pass. Each table is compiled once, on first
// use; after that every function is pure and thread-safe. No pattern backtracks more than a
// bounded amount per position on the near-miss inputs that real text holds (runs of digits,
// repeated at signs, token-like runs; see patterns_test.cpp).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vantu::cleaners {

// Detail kinds, in their fixed order; a kind is also the word inside its labelled blanks.
const QStringList& secret_kinds();    // "password", "API key", "token", "private key",
                                      // "connection string", "secret", "IP address"
const QStringList& personal_kinds();  // "name", "email", "phone", "address", "ID number",
                                      // "card number", "account number", "date of birth"

// A found region of one text: [start, end) in UTF-16 code units.
struct Span {
  qsizetype start = 0;
  qsizetype end = 0;
  QString kind;
  bool operator==(const Span&) const = default;
};

// A found value and its kind.
struct Detail {
  QString value;
  QString kind;
  bool operator==(const Detail&) const = default;
};

enum class PatternTable { Secrets, Personal };

// E-mail addresses, as the personal table, the company stage and the rewrite checks find them.
// The local part is taken whole (it cannot give back characters: the next must be the at sign)
// and (*SKIP) moves a failed search past it, because every later start inside the same run would
// reach the same end and fail the same way; without that, a long run of "a.a.a." without an at
// sign costs quadratic time.
inline constexpr char16_t kEmailPattern[] =
    u"\\b[A-Za-z0-9._%+-]++(*SKIP)@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}\\b";

// The table's patterns as the rules write them (\w, \d, \b ASCII, as in PCRE without Unicode
// properties), a case-insensitive one wrapped in (?i:...): for running the same patterns in
// another tool, as the benchmark's peer does.
QStringList pattern_sources(PatternTable table);

// The spans of every pattern of the table, pattern by pattern, each left to right.
std::vector<Span> runPatterns(PatternTable table, const QString& text);

// Sorted by start (longer first at equal starts); overlapping spans merged, the longer one winning.
std::vector<Span> mergeSpans(std::vector<Span> spans);

// Runs of 32 or more base64-like characters mixing cases and digits with at least 4 bits of
// entropy per character, as spans of kind "secret".
std::vector<Span> findHighEntropy(const QString& text);

// The secret details (patterns and the entropy scan) and then the personal ones, as wanted, each
// group in order of position.
std::vector<Detail> detectDetails(const QString& text, bool secrets, bool personal);

// Whether the trimmed value is plausible for the kind.
bool validateFound(const QString& kind, const QString& value);

// The checksum and shape tests of the personal table.
bool luhnValid(const QString& digits);
bool ibanValid(const QString& match);
bool phoneLooksReal(const QString& match);

}  // namespace vantu::cleaners
