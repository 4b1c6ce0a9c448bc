// Where Vantu keeps things on disk and where its helper programs live.
// Data: $XDG_DATA_HOME/app.vantu (models/, vantu.db). Cache: $XDG_CACHE_HOME/app.vantu
// (captures/, documents/, llama/). Helpers (vantu-ocr, the model runner, the lazily loaded modules)
// sit beside the executable in a build tree and in lib/vantu/ beside bin/ when installed.
#pragma once

#include <QString>

namespace vantu::paths {

inline constexpr char kAppId[] = "app.vantu";
// The name of the desktop entry (app.vantu.Vantu.desktop), the AppStream component and the icon.
inline constexpr char kDesktopId[] = "app.vantu.Vantu";

// The per-user data directory of the application; not created here.
// Throws Error when neither XDG_DATA_HOME nor HOME is known. Thread-safe.
QString data_dir();

// The per-user cache directory of the application; not created here.
// Throws Error when neither XDG_CACHE_HOME nor HOME is known. Thread-safe.
QString cache_dir();

// The directory of the running executable. Throws Error with the reason. Thread-safe.
QString executable_dir();

// Where an installed tree keeps the helpers, seen from the directory of its executables.
inline constexpr char kInstalledHelperDir[] = "../lib/vantu";

// The path of a helper program or module that ships with the running executable: in the
// installed helper directory when that exists (any prefix: /usr, /usr/local, a user's own), else
// beside the executable (a build tree). Throws as executable_dir.
QString helper(const QString& name);

// Creates a directory and its missing parents. Throws Error with the operating system's text.
void make_dirs(const QString& path);

// Makes `dir`, a folder of the application's own (its data or cache folder, or one in them),
// private: missing folders of the path are created with mode 0700, as the XDG rules ask of the
// base folders themselves, and `dir` must be a real folder of this user, never a symbolic link
// to somewhere else; it is set to mode 0700 where an earlier version left it open. Throws Error
// with the operating system's text, or "{dir} is a symbolic link, not a folder of Vantu's own",
// or "{dir} belongs to another user". Thread-safe.
void make_private_dir(const QString& dir);

}  // namespace vantu::paths
