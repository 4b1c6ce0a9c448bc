// Word documents: headings, lists, tables, code and captions are taken from the file's own
// styles and numbering and become blocks directly; no model request is made.
#pragma once

#include <QByteArray>

#include "core/documents/document.h"

namespace vantu::documents {

// One page "Document" with one blocks segment. Throws DocumentError: "damaged" (archive, XML,
// "This Word file has no document body."), "too_large" (unpacking limits).
DocumentPages readDocx(const QByteArray& bytes);

}  // namespace vantu::documents
