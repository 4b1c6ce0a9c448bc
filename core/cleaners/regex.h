// Compiling the cleaners' patterns. The rules write \w, \d and \b for ASCII word characters,
// digits and boundaries and \s for the system's whitespace set (vantu::text::is_space). PCRE2 reads
// \w, \d and \b as ASCII only while Unicode properties are off, and its \s never covers the whole
// set; so \s is always written out, and a pattern that needs Unicode properties (\p{L}) has all
// four written out as explicit classes. Patterns without \p keep PCRE2's own ASCII classes and
// run without Unicode properties: on a megabyte of text that is about twice as fast.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

namespace vantu::cleaners {

// The pattern with \s, and unless `only_spaces` also \w, \d and \b, written out as explicit classes
// (inside and outside character classes). Every other escape is kept.
QString ascii_pattern(QStringView pattern, bool only_spaces = false);

// The pattern compiled and optimised at once, so later matching only reads it; Unicode properties
// on only when it uses \p. Aborts on a pattern that does not compile: patterns are constants of
// this program.
QRegularExpression compile_pattern(QStringView pattern, bool case_insensitive = false);

// Letters and numbers in the Unicode sense, whole code points.
bool is_letter_or_number(char32_t c);
// Whether any code point of the text is a letter or number.
bool has_letter_or_number(QStringView text);
// The code point that starts at / ends just before position i (0 outside the text).
char32_t code_point_at(QStringView text, qsizetype i);
char32_t code_point_before(QStringView text, qsizetype i);

}  // namespace vantu::cleaners
