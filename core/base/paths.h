// Where Vantu keeps things on disk and where its helper programs live.
// Data: $XDG_DATA_HOME/app.vantu (models/, vantu.db). Cache: $XDG_CACHE_HOME/app.vantu
// (captures/, documents/, llama/). Helpers (vantu-ocr, llama-completion) sit beside the executable.
#pragma once

#include <QString>

namespace vantu::paths {

inline constexpr char kAppId[] = "app.vantu";

// The per-user data directory of the application; not created here.
// Throws Error when neither XDG_DATA_HOME nor HOME is known. Thread-safe.
QString data_dir();

// The per-user cache directory of the application; not created here.
// Throws Error when neither XDG_CACHE_HOME nor HOME is known. Thread-safe.
QString cache_dir();

// The directory of the running executable. Throws Error with the reason. Thread-safe.
QString executable_dir();

// The path of a helper program that ships beside the running executable. Throws as executable_dir.
QString beside_executable(const QString& name);

// Creates a directory and its missing parents. Throws Error with the operating system's text.
void make_dirs(const QString& path);

}  // namespace vantu::paths
