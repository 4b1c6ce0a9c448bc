/*
 * Writes a tiny model file and its marker under the current model directory, creating missing
 * folders and aborting through qFatal if a write falls short.
 */
#include "tests/support/fake_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantu::testing {

QString install_fake_model(const llm::Manifest& m) {
  const QString dir = llm::model_dir();
  const auto write = [](const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
      qFatal("cannot write %s", qPrintable(path));
    }
  };
  write(llm::model_path(dir, m), "GGUF stand-in model for tests\n");
  // Holds the digest from the manifest, not one computed from the dummy file.
  write(llm::verified_marker(dir, m), QByteArray::fromStdString(m.sha256));
  return llm::model_path(dir, m);
}

}  // namespace vantu::testing
