// Word documents: headings, lists, tables, code and captions are taken from the file's own
// styles and numbering and become blocks directly; no model request is made.
#pragma once

#include <QByteArray>
#include <stop_token>

#include "core/documents/document.h"

namespace vantu::documents {

// One page "Document" with one blocks segment. Throws DocumentError: "damaged" (archive, XML,
// "This Word file has no document body."), "too_large" (unpacking and reading limits);
// StoppedError when the stop token asks, looked at throughout.
DocumentPages readDocx(const QByteArray& bytes, std::stop_token stop = {});

}  // namespace vantu::documents
