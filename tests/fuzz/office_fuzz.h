// Shared by the Word and PowerPoint targets: an input whose first byte is even is taken as the
// archive itself; otherwise the rest is stored, unpacked, as the one XML part the reader is made
// to read, so the fuzzer reaches the XML walks without first having to build a valid archive.
#pragma once

#include <zip.h>

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace vantu::fuzz {

inline QByteArray stored_zip(const std::vector<std::pair<const char*, QByteArray>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  zip_source_keep(buffer);
  for (const auto& [name, data] : entries) {
    // libzip frees the copy with the source, but only a copy of at least one byte.
    void* copy = data.isEmpty() ? nullptr : std::malloc(std::size_t(data.size()));
    if (copy != nullptr) std::memcpy(copy, data.constData(), std::size_t(data.size()));
    const zip_int64_t index = zip_file_add(
        archive, name, zip_source_buffer(archive, copy, zip_uint64_t(data.size()), copy != nullptr),
        0);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
  }
  zip_close(archive);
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

}  // namespace vantu::fuzz
