// Plain text: no structure beyond line breaks, blank lines and indentation, so every line goes
// to the layout model with a synthetic box.
#pragma once

#include <QString>
#include <stop_token>

#include "core/documents/document.h"

namespace vantu::documents {

// One page "Document" with one lines segment (source "text"). A NUL character is no text and is
// left out. Throws DocumentError "no_text" ("This file has no text in it.") when no line has
// text and "too_large" past the reading limits, and StoppedError when the stop token asks, looked
// at throughout.
DocumentPages readPlainText(const QString& text, std::stop_token stop = {});

}  // namespace vantu::documents
