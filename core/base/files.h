// Writing the small files the system owns (prompts, markers, page images) with the operating
// system's own words when it refuses.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>

namespace vantu::files {

// The operating system's text for an errno value ("No such file or directory").
std::string os_error_text(int error);

// Writes every byte to the descriptor, retrying interrupted writes. False, with errno set, when the
// system refuses. Thread-safe.
bool write_all(int fd, const char* data, std::size_t size);

// Makes the file at `path` the user's alone: created empty with mode 0600 when missing, set to
// mode 0600 when it is there already (a symbolic link is left as it is). An existing file is
// never opened, so the locks that a database connection of this process holds on it stay.
// Throws Error with the operating system's text. Thread-safe.
void make_private_file(const QString& path);

// Creates or truncates the file with the permission bits (before the file-creation mask) and writes
// the bytes. Throws Error with the operating system's text. Thread-safe.
void write_file(const QString& path, const QByteArray& bytes, mode_t mode);

}  // namespace vantu::files
