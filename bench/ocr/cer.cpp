/*
 * Counts the edits between two texts with one row of the usual distance table, updated in place,
 * after a separate step evens out their whitespace.
 */
#include "bench/ocr/cer.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace vantu::bench {

QString normalised(const QString& text) {
  static const QRegularExpression kSpaces("\\s+", QRegularExpression::UseUnicodePropertiesOption);
  return QString(text).replace(kSpaces, " ").trimmed();
}

std::size_t edit_distance(const QString& a, const QString& b) {
  const QList<uint> x = a.toUcs4();
  const QList<uint> y = b.toUcs4();
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j < row.size(); ++j) row[j] = j;
  for (qsizetype i = 1; i <= x.size(); ++i) {
    // Keeps the upper-left cell, which the in-place update would otherwise lose: "ab" against "b"
    // ends at 1.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (qsizetype j = 1; j <= y.size(); ++j) {
      const std::size_t substitute = diagonal + (x[i - 1] == y[j - 1] ? 0 : 1);
      diagonal = row[j];
      row[j] = std::min({substitute, row[j] + 1, row[j - 1] + 1});
    }
  }
  return row[y.size()];
}

}  // namespace vantu::bench
