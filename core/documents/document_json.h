// The JSON forms of what reading gives: a ReadDocument as `vantu-cli document --pages` prints it,
// the ReadingProgress events, and the DocumentSource record kept in a document's capture meta.
#pragma once

#include <string>

#include "core/base/json.h"
#include "core/documents/document.h"

namespace vantu::documents {

// The compact JSON text {"kind","name","pages":[{"label","segments":[{"kind":"blocks",
// "blocks":[…]} or {"kind":"lines","source","lines":[{"id","text","box","confidence"}]}]}],
// "ocrPages"}, as json::dump writes it.
std::string to_json_text(const ReadDocument& document);

// {"phase":"reading"|"structuring","done","total","ocrPages"}, and while a part is structured
// "stage": "loading-model"|"laying-out".
json::Json to_json(const ReadingProgress& progress);

// {"kind":"document","format","name","pages","ocrPages"}.
json::Json document_source(const ReadDocument& document);

}  // namespace vantu::documents
