// Text helpers shared by every part: the one whitespace set of the system and lossy UTF-8 decoding.
#pragma once

#include <QByteArray>
#include <QString>

namespace vantu::text {

// The Unicode white-space and line-terminator set: space, tab, LF, VT, FF, CR, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
bool is_space(QChar c);

// The text without that whitespace at both ends.
QString trimmed(const QString& text);

// Decodes UTF-8; every invalid byte sequence becomes U+FFFD.
QString from_utf8_lossy(const QByteArray& bytes);

}  // namespace vantu::text
