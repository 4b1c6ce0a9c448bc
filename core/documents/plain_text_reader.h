// Plain text: no structure beyond line breaks, blank lines and indentation, so every line goes
// to the layout model with a synthetic box.
#pragma once

#include <QString>

#include "core/documents/document.h"

namespace vantu::documents {

// One page "Document" with one lines segment (source "text"). Throws DocumentError "no_text"
// ("This file has no text in it.") when no line has text.
DocumentPages readPlainText(const QString& text);

}  // namespace vantu::documents
