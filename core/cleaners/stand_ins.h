// Stand-ins: what a hidden detail is replaced by, and the replacement itself. A stand-in is either
// a labelled blank ("[password]", "[email 2]") or a person stand-in ("Person A"); every cleaner
// recognises them and leaves them alone, so a cleaned text can be cleaned again without its
// blanks being found as details. Pure functions; thread-safe.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <utility>
#include <vector>

namespace vantu::cleaners {

// A labelled blank or a person stand-in, as written in the rules (ASCII \d and \b).
inline constexpr char16_t STAND_IN_PATTERN[] =
    u"\\[(?:[A-Za-z][A-Za-z ]*?)(?: \\d+)?\\]|\\bPerson [A-Z]{1,2}\\b";

// STAND_IN_PATTERN compiled once.
const QRegularExpression& stand_in_regex();

// Whether the trimmed text is exactly one stand-in.
bool isStandIn(const QString& text);

// The text with every stand-in overwritten by as many NUL characters as it is long, so searches
// skip stand-ins without moving any position.
QString mask_stand_ins(const QString& text);

// Exact values and what each becomes, in the order they were given.
using Mapping = std::vector<std::pair<QString, QString>>;

// How a value is found: spelt exactly (company details, whose other spellings may be ordinary
// words), or in any letter case (hidden details: "PINK-MEADOW4" gives away "pink-Meadow4").
enum class LetterCase { Exact, Any };

// replaceFound with one mapping compiled once, for replacing in many texts. Copies share the
// compiled pattern.
class FoundReplacer {
 public:
  FoundReplacer() = default;
  explicit FoundReplacer(const Mapping& mapping, LetterCase letter_case = LetterCase::Exact);
  // Every value (longest first where values overlap) replaced by its mapped text, never inside a
  // longer word and never inside a stand-in.
  QString replace(const QString& text) const;
  // Whether any value occurs in the text, as replace would find it.
  bool occurs_in(const QString& text) const;

 private:
  std::vector<QString> m_replacements;  // by value, longest value first
  QRegularExpression m_regex;           // the stand-in pattern, then one group per value
};

// FoundReplacer(mapping, letter_case).replace(text); the text itself for an empty mapping.
QString replaceFound(const QString& text, const Mapping& mapping,
                     LetterCase letter_case = LetterCase::Exact);

// The changed text with its first letter upper-cased when the original begins with an upper-case
// letter and the changed text with a lower-case one.
QString matchCapitalisation(const QString& original, const QString& changed);

// "Person A" for 0, ..., "Person Z" for 25, "Person AA" for 26: bijective base 26.
QString personLabel(int n);

// Lower case, one code unit for one code unit, so positions in the result are positions in the
// text.
QString lower_in_place(const QString& text);

}  // namespace vantu::cleaners
