// Scratch files: what the system hands to a helper program for one call (a screen crop, a page
// image, a prompt, a schema). Each holds captured pixels or text, so it is the user's alone: a
// name no other file has, created with mode 0600 in a cache directory of mode 0700, and removed
// when its owner goes out of scope, however the scope ends.
#pragma once

#include <QByteArray>
#include <QString>

namespace vantu {

// Gives <cache dir>/<subdir>, the application's cache folder and `subdir` made private with
// paths::make_private_dir (mode 0700, never a symbolic link). Throws as that. Thread-safe.
QString scratch_dir(const QString& subdir);

// Removes the scratch files in `dir` that a process no longer running left behind (one killed
// before it could clean up): their names carry the pid of the process that made them. Files of
// running processes and names of another form are kept; errors are ignored. Thread-safe.
void remove_abandoned_scratch_files(const QString& dir);

class ScratchFile {
 public:
  // Creates <dir>/<prefix><pid>-<six random characters><suffix> holding the bytes; `dir` comes from
  // scratch_dir. Throws Error with the operating system's text; nothing is left behind then.
  // Thread-safe.
  ScratchFile(const QString& dir, const QString& prefix, const QString& suffix,
              const QByteArray& bytes);
  // Removes the file; a failure to remove is ignored.
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const QString& path() const { return m_path; }

 private:
  QString m_path;
};

}  // namespace vantu
