// The SHA-256 digest of a file on disk, read in blocks of 1 MiB so that a model of several
// gigabytes never sits in memory. A downloaded model is installed only when this digest matches
// the one the manifest promises.
#pragma once

#include <QString>
#include <cstddef>
#include <string>

namespace vantu::llm {

// How much of the file is read and hashed at a time.
inline constexpr std::size_t kDigestBlockSize = 1'048'576;

// The lowercase hexadecimal SHA-256 of the file's content (64 characters). Throws Error whose
// message is the operating system's text when the file cannot be opened or read.
// Blocks the calling thread; thread-safe.
std::string sha256_file(const QString& path);

}  // namespace vantu::llm
