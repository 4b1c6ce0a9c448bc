// Test helper: puts a "verified" model in place in the current data directory (use it inside an
// XdgSandbox), so run_llama accepts to run the runner stand-in. The model file is a few bytes; the
// status trusts the verified marker and never measures or hashes the file.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/llm/manifest.h"

namespace vantu::testing {

// Writes the dummy model file and the marker holding the manifest's digest; returns the model
// path. Throws Error when the data directory is unknown; aborts the test on a write failure.
inline QString install_fake_model(const llm::Manifest& m = llm::manifest()) {
  const QString dir = llm::model_dir();
  const auto write = [](const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
      qFatal("cannot write %s", qPrintable(path));
    }
  };
  write(llm::model_path(dir, m), "GGUF stand-in model for tests\n");
  write(llm::verified_marker(dir, m), QByteArray::fromStdString(m.sha256));
  return llm::model_path(dir, m);
}

}  // namespace vantu::testing
