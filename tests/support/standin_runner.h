// Test helper: makes run_llama use the runner stand-in (llama-standin, built beside the programs)
// for the lifetime of the object, in heuristic mode or with a script of steps (set_script). See
// tests/support/README.md for what a step can do.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <optional>

#include "core/base/json.h"

namespace vantu::testing {

class StandinRunner {
 public:
  // Heuristic mode: the stand-in groups the listed lines by itself.
  StandinRunner();
  ~StandinRunner();
  StandinRunner(const StandinRunner&) = delete;
  StandinRunner& operator=(const StandinRunner&) = delete;

  // Switches to script mode: each following run takes the next of `steps` (a JSON list of step
  // objects), starting from the first.
  void set_script(const json::Json& steps);

  // A file in the runner's own temporary directory, for "echo" steps to write to.
  QString file(const QString& name) const { return m_dir.filePath(name); }

  // What an "echo" step wrote: {"argv", "prompt", "schema", "stdinIsNull", "pid"}.
  json::Json echoed(const QString& name) const;

 private:
  QString script_path() const { return m_dir.filePath("script.json"); }

  QTemporaryDir m_dir;
  std::optional<QByteArray> m_old_bin;
  std::optional<QByteArray> m_old_script;
};

}  // namespace vantu::testing
