// Test helper: makes run_llama use the runner stand-in (llama-standin, built into VANTU_BIN_DIR)
// for the lifetime of the object, in heuristic mode or with a script of steps (set_script). See
// tests/support/README.md for what a step can do.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <optional>

#include "core/base/json.h"

namespace vantu::testing {

class StandinRunner {
 public:
  // Heuristic mode: the stand-in groups the listed lines by itself.
  StandinRunner() {
    qputenv("VANTU_LLAMA_BIN", QByteArray(VANTU_BIN_DIR "/llama-standin"));
    qunsetenv("VANTU_STANDIN_SCRIPT");
  }

  // Switches to script mode: each following run takes the next of `steps` (a JSON list of step
  // objects), starting from the first.
  void set_script(const json::Json& steps) {
    QFile::remove(script_path() + ".state");
    QFile script(script_path());
    if (!script.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(script_path()));
    script.write(QByteArray::fromStdString(json::dump(steps)));
    script.close();
    qputenv("VANTU_STANDIN_SCRIPT", script_path().toLocal8Bit());
  }

  ~StandinRunner() {
    restore("VANTU_LLAMA_BIN", m_old_bin);
    restore("VANTU_STANDIN_SCRIPT", m_old_script);
  }
  StandinRunner(const StandinRunner&) = delete;
  StandinRunner& operator=(const StandinRunner&) = delete;

  // A file in the runner's own temporary directory, for "echo" steps to write to.
  QString file(const QString& name) const { return m_dir.filePath(name); }

  // What an "echo" step wrote: {"argv", "prompt", "schema", "stdinIsNull", "pid"}.
  json::Json echoed(const QString& name) const {
    QFile echo(file(name));
    if (!echo.open(QIODevice::ReadOnly)) qFatal("no echo file %s", qPrintable(file(name)));
    return json::parse(echo.readAll().toStdString());
  }

 private:
  QString script_path() const { return m_dir.filePath("script.json"); }

  static std::optional<QByteArray> current(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qgetenv(name);
  }
  static void restore(const char* name, const std::optional<QByteArray>& value) {
    if (value) {
      qputenv(name, *value);
    } else {
      qunsetenv(name);
    }
  }

  QTemporaryDir m_dir;
  std::optional<QByteArray> m_old_bin = current("VANTU_LLAMA_BIN");
  std::optional<QByteArray> m_old_script = current("VANTU_STANDIN_SCRIPT");
};

}  // namespace vantu::testing
