/*
 * Implements whitespace tests, trimming and UTF-8 decoding, with trimming built on the same
 * whitespace test.
 */
#include "core/base/text.h"

namespace vantu::text {

bool is_space(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0xA0 || u == 0x1680 ||
         (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
         u == 0x3000 || u == 0xFEFF;
}

QString trimmed(const QString& text) {
  qsizetype begin = 0;
  // end is exclusive. In text that is all whitespace, begin advances to meet it and the result is
  // empty.
  qsizetype end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

QString from_utf8_lossy(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

}  // namespace vantu::text
