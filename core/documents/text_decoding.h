// Turning a text file's bytes into text: byte-order marks for UTF-16, strict UTF-8, and
// Windows-1252 for everything else; plus the code pages RTF names.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace vantu::documents {

// UTF-16 after a byte-order mark; otherwise UTF-8 (a byte-order mark dropped) when valid, else
// Windows-1252. Throws DocumentError "unsupported" when over 1% of the first 8192 bytes are zero.
QString decodeText(const QByteArray& bytes);

// The bytes themselves when decodeText would give exactly what they say as UTF-8: no byte-order
// mark of UTF-16, valid UTF-8, a UTF-8 byte-order mark skipped. Nothing otherwise. Throws as
// decodeText on a file that is not text.
std::optional<QByteArrayView> utf8_as_is(const QByteArray& bytes);

// One character per byte; the five bytes Windows-1252 leaves undefined keep their own value.
QString decode_windows_1252(const QByteArray& bytes);

using ByteDecoder = std::function<QString(const QByteArray&)>;

// The decoder of an RTF code page: 65001 UTF-8, 932 Shift_JIS, 936 GBK, 949 EUC-KR, 950 Big5,
// else "windows-N" when the system has it, else Windows-1252.
ByteDecoder rtfCodePage(int code_page);

}  // namespace vantu::documents
