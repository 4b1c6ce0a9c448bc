// An in-memory zip archive built from its entries, for the document tests and the fuzz targets
// that wrap their input in an office file. Header-only so the fuzz targets, which link no test
// support, can use it; the including target links libzip.
#pragma once

#include <zip.h>

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace vantu::testing {

// Deflate is what office programs write; Store keeps each entry byte for byte, which spares a
// fuzz target a compression per input.
enum class ZipMethod { Deflate, Store };

// The entries in order, each compressed with `method`. Aborts when libzip cannot build it.
inline QByteArray make_zip(const std::vector<std::pair<QString, QByteArray>>& entries,
                           ZipMethod method = ZipMethod::Deflate) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) qFatal("cannot make a zip");
  zip_source_keep(buffer);
  for (const auto& [name, data] : entries) {
    // libzip frees the copy with the source, but only a copy of at least one byte.
    void* copy = data.isEmpty() ? nullptr : std::malloc(std::size_t(data.size()));
    if (copy != nullptr) std::memcpy(copy, data.constData(), std::size_t(data.size()));
    zip_source_t* source =
        zip_source_buffer(archive, copy, zip_uint64_t(data.size()), copy != nullptr);
    const zip_int64_t index =
        zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) qFatal("cannot add %s to a zip", qPrintable(name));
    if (method == ZipMethod::Store) {
      zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
  }
  if (zip_close(archive) != 0) qFatal("cannot write a zip");
  zip_source_open(buffer);
  zip_source_seek(buffer, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(buffer);
  zip_source_seek(buffer, 0, SEEK_SET);
  QByteArray bytes(qsizetype(size), '\0');
  zip_source_read(buffer, bytes.data(), zip_uint64_t(size));
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

}  // namespace vantu::testing
