#include "core/base/text.h"

namespace vantu::text {

QString trimmed(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

QString from_utf8_lossy(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

}  // namespace vantu::text
