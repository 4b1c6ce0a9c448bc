// Recognition of a page image sent as raw PNG bytes (the documents window renders PDF pages that
// have no text layer and sends them here): the bytes go to a temporary file that lives only for
// the one call, and the tool reads it.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "core/ocr/ocr_line.h"
#include "core/ocr/recogniser.h"

namespace vantu::ocr {

// The message of a call whose body did not arrive as raw bytes; the command boundary checks this.
inline constexpr char kExpectedRawBytesMessage[] = "Expected the page image as raw bytes";

// Recognises one PNG page image with the recogniser. The bytes are written to a scratch file
// $XDG_CACHE_HOME/app.vantu/documents/page-<pid>-<unique>.png, which is deleted before the call
// returns, whatever the outcome. Throws Error: "The page image is not a PNG" (8 bytes or fewer, or
// no PNG signature), the cache directory's own error, "cannot write the page image: …", or any
// message of the recogniser. Blocks; safe to call from several threads at once when the
// recogniser is.
std::vector<OcrLineOut> ocr_image(const QByteArray& body, Recogniser& recogniser);

}  // namespace vantu::ocr
