/*
 * Builds the errors whose sentence depends on the file or on the table of kinds; each function
 * returns its error and leaves the throwing to the caller.
 */
#include "core/documents/document_error.h"

#include <QStringList>
#include <cmath>

#include "core/documents/document.h"

namespace vantu::documents {

DocumentError too_large_error(std::int64_t bytes) {
  // Rounds to the nearest whole MiB, so a file one byte over the limit, 209715201 bytes, still
  // reads as 200.
  const auto megabytes = std::llround(double(bytes) / 1048576.0);
  return DocumentError(
      "too_large",
      QString("This file is %1 MB. Documents up to 200 MB can be read.").arg(megabytes));
}

DocumentError legacy_format_error(const QString& extension) {
  // The match is exact: lower case, no leading dot. Any other extension gets the Word advice.
  const QString format =
      extension == "ppt" || extension == "pps" ? "PowerPoint (.pptx)" : "Word (.docx)";
  return DocumentError("legacy_format",
                       QString("This is an older Office file. Open it and save it as %1, then "
                               "drop it again.")
                           .arg(format));
}

DocumentError unsupported_kind_error() {
  QStringList labels;
  for (const auto& info : documentKinds) {
    labels << QString::fromLatin1(info.label.data(), qsizetype(info.label.size()));
  }
  return DocumentError(
      "unsupported",
      QString("Vantu reads %1 files. This one isn't one of those.").arg(labels.join(", ")));
}

}  // namespace vantu::documents
