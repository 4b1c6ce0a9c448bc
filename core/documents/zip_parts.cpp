/*
 * Reads ZIP archives held in memory, either listing entry names or unpacking the entries that a
 * caller's predicate accepts. Each call opens its own archive over the caller's bytes and closes
 * it before returning, so the bytes need to stay unchanged only during the call. Unpacking takes
 * two passes: the first checks recorded sizes against the limits, the second decompresses and
 * holds each entry to its recorded size. An archive that cannot be opened gives an empty list when
 * listing but a "damaged" error when unpacking.
 */
#include "core/documents/zip_parts.h"

#include <zip.h>

#include <memory>
#include <vector>

#include "core/base/lazy_library.h"
#include "core/documents/document_error.h"

namespace vantu::documents {
namespace {

// Only Word and PowerPoint files are archives: the library is loaded with the first one.
LazyLibrary& libzip() {
  static LazyLibrary library("zip", 4);
  return library;
}
#define LIBZIP(name) LAZY_CALL(libzip(), name)

// Discarding closes the archive without writing anything back, and also releases the source it was
// opened from.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { LIBZIP(zip_discard)(archive); }
};
struct FileCloser {
  void operator()(zip_file_t* file) const { LIBZIP(zip_fclose)(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// The archive over the caller's bytes (not copied), or null when it cannot be read.
Archive open_archive(const QByteArray& bytes) {
  zip_error_t error;
  LIBZIP(zip_error_init)(&error);
  // The 0 tells libzip not to free the buffer, which stays the caller's.
  zip_source_t* source =
      LIBZIP(zip_source_buffer_create)(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
  LIBZIP(zip_error_fini)(&error);
  if (source == nullptr) return nullptr;
  LIBZIP(zip_error_init)(&error);
  zip_t* archive = LIBZIP(zip_open_from_source)(source, ZIP_RDONLY, &error);
  LIBZIP(zip_error_fini)(&error);
  // The archive takes over the source only when opening succeeds; after a failure it still has to
  // be freed here.
  if (archive == nullptr) LIBZIP(zip_source_free)(source);
  return Archive(archive);
}

DocumentError damaged() { return DocumentError("damaged", kUnpackDamagedMessage); }

QByteArray read_entry(zip_t* archive, zip_uint64_t index, zip_uint64_t recorded_size) {
  std::unique_ptr<zip_file_t, FileCloser> file(LIBZIP(zip_fopen_index)(archive, index, 0));
  if (!file) throw damaged();
  QByteArray data;
  // unzipParts has already held this size to kMaxPartBytes, so a huge recorded size does not reach
  // the reservation.
  data.reserve(qsizetype(recorded_size));
  char buffer[64 * 1024];
  for (;;) {
    const zip_int64_t got = LIBZIP(zip_fread)(file.get(), buffer, sizeof buffer);
    if (got < 0) throw damaged();
    if (got == 0) break;
    // A part that unpacks to more than its recorded size lies about it: stop at once.
    if (zip_uint64_t(data.size()) + zip_uint64_t(got) > recorded_size) throw damaged();
    data.append(buffer, qsizetype(got));
  }
  return data;
}

}  // namespace

QStringList listZipEntries(const QByteArray& bytes) {
  QStringList names;
  const Archive archive = open_archive(bytes);
  if (!archive) return names;
  const zip_int64_t count = LIBZIP(zip_get_num_entries)(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    // The raw flag returns the name's bytes without libzip converting them; an entry without a
    // name is left out.
    if (const char* name = LIBZIP(zip_get_name)(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW)) {
      names << QString::fromUtf8(name);
    }
  }
  return names;
}

std::map<QString, QByteArray> unzipParts(const QByteArray& bytes,
                                         const std::function<bool(const QString&)>& accept) {
  const Archive archive = open_archive(bytes);
  if (!archive) throw damaged();
  struct Wanted {
    zip_uint64_t index;
    zip_uint64_t size;
    QString name;
  };
  std::vector<Wanted> wanted;
  zip_uint64_t total = 0;
  const zip_int64_t count = LIBZIP(zip_get_num_entries)(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    LIBZIP(zip_stat_init)(&stat);
    if (LIBZIP(zip_stat_index)(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW, &stat) != 0)
      throw damaged();
    const QString name = QString::fromUtf8(stat.name);
    if (!accept(name)) continue;
    // Rejected entries do not count towards the total. The sum cannot wrap unnoticed: it was
    // within the limit before this entry, and a size large enough to overflow it fails the
    // per-part test.
    total += stat.size;
    if (stat.size > zip_uint64_t(kMaxPartBytes) || total > zip_uint64_t(kMaxUnpackedBytes)) {
      throw DocumentError("too_large", kUnpacksTooLargeMessage);
    }
    wanted.push_back({zip_uint64_t(i), stat.size, name});
  }
  std::map<QString, QByteArray> parts;
  // Nothing is decompressed until all accepted entries have passed the size checks.
  for (const auto& entry : wanted) {
    QByteArray data = read_entry(archive.get(), entry.index, entry.size);
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    // When two accepted entries share a name, the later one replaces the earlier.
    parts[entry.name] = std::move(data);
  }
  return parts;
}

}  // namespace vantu::documents
