// Text helpers shared by every part: the one whitespace set of the system and lossy UTF-8 decoding.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace vantu::text {

// The Unicode white-space and line-terminator set: space, tab, LF, VT, FF, CR, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
// Inline: every text pass of the system asks it of each character.
inline bool is_space(QChar c) {
  const char16_t u = c.unicode();
  if (u > 0x20 && u < 0xA0) return false;  // printable ASCII, by far the most common
  return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0xA0 || u == 0x1680 ||
         (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
         u == 0x3000 || u == 0xFEFF;
}

// The text without that whitespace at both ends.
QStringView trimmed(QStringView text);
QString trimmed(const QString& text);

// Decodes UTF-8; every invalid byte sequence becomes U+FFFD.
QString from_utf8_lossy(const QByteArray& bytes);

}  // namespace vantu::text
