/*
 * Trims by narrowing a view over the text and decodes UTF-8 through Qt.
 */
#include "core/base/text.h"

namespace vantu::text {

QStringView trimmed(QStringView text) {
  while (!text.isEmpty() && is_space(text.front())) text = text.mid(1);
  while (!text.isEmpty() && is_space(text.back())) text.chop(1);
  return text;
}

QString trimmed(const QString& text) {
  // The view points into text, so the pointer difference is the start index.
  const QStringView kept = trimmed(QStringView(text));
  return text.mid(kept.data() - text.constData(), kept.size());
}

QString from_utf8_lossy(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

}  // namespace vantu::text
