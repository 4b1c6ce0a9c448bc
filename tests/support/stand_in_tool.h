// Test helper: a stand-in for vantu-ocr, a small shell script written by the test, so the bridge's
// handling of every kind of tool behaviour can be exercised without the engine.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vantu::ocr::testing {

class StandInTool {
 public:
  // body: shell commands; "$1" is the image path the bridge passes.
  explicit StandInTool(const QString& body);
  const QString& path() const { return m_path; }
  // A scratch file beside the script, for the script to leave notes in.
  QString file(const QString& name) const { return m_dir.filePath(name); }

 private:
  QTemporaryDir m_dir;
  QString m_path;
};

}  // namespace vantu::ocr::testing
