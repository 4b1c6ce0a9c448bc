// Reading Office archives within fixed limits: the central directory is listed without unpacking,
// and only the parts a reader asks for are unpacked, each read as a stream that may never exceed
// the size the directory records for it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace vantu::documents {

// A part larger than this, or accepted parts adding up to more, are refused.
inline constexpr std::int64_t kMaxPartBytes = 100 * 1024 * 1024;
inline constexpr std::int64_t kMaxUnpackedBytes = 300 * 1024 * 1024;

// The entry names of the central directory in directory order; an empty list for anything that
// is not a readable archive. Unpacks nothing.
QStringList listZipEntries(const QByteArray& bytes);

// The accepted entries as UTF-8 text without a byte-order mark (texts read from them turn invalid
// bytes into U+FFFD). Throws
// DocumentError "too_large" when the recorded sizes pass the limits (nothing is unpacked then)
// and "damaged" when the archive or a part cannot be unpacked, or a part outgrows its recorded
// size.
std::map<QString, QByteArray> unzipParts(const QByteArray& bytes,
                                         const std::function<bool(const QString&)>& accept);

}  // namespace vantu::documents
