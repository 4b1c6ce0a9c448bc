#include "tests/support/standin_runner.h"

#include <QFile>
#include <QtGlobal>

namespace vantu::testing {
namespace {

// qgetenv alone gives an empty array for both an unset and an empty variable; nullopt keeps them
// apart for restore.
std::optional<QByteArray> current(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  return qgetenv(name);
}

void restore(const char* name, const std::optional<QByteArray>& value) {
  if (value) {
    qputenv(name, *value);
  } else {
    qunsetenv(name);
  }
}

}  // namespace

StandinRunner::StandinRunner()
    : m_old_bin(current("VANTU_LLAMA_BIN")), m_old_script(current("VANTU_STANDIN_SCRIPT")) {
  qputenv("VANTU_LLAMA_BIN", QByteArray(VANTU_BIN_DIR "/llama-standin"));
  qunsetenv("VANTU_STANDIN_SCRIPT");
}

StandinRunner::~StandinRunner() {
  restore("VANTU_LLAMA_BIN", m_old_bin);
  restore("VANTU_STANDIN_SCRIPT", m_old_script);
}

void StandinRunner::set_script(const json::Json& steps) {
  // State left by an earlier script would otherwise outlive it, and the new steps have to start
  // from the first.
  QFile::remove(script_path() + ".state");
  QFile script(script_path());
  if (!script.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(script_path()));
  script.write(QByteArray::fromStdString(json::dump(steps)));
  script.close();
  qputenv("VANTU_STANDIN_SCRIPT", script_path().toLocal8Bit());
}

json::Json StandinRunner::echoed(const QString& name) const {
  QFile echo(file(name));
  if (!echo.open(QIODevice::ReadOnly)) qFatal("no echo file %s", qPrintable(file(name)));
  return json::parse(echo.readAll().toStdString());
}

}  // namespace vantu::testing
