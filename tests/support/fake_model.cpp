/*
 * Lays out a model file, written or linked, and beside it a marker with the manifest's digest,
 * both at paths taken from the manifest.
 */
#include "tests/support/fake_model.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/support/test_files.h"

namespace vantu::testing {

QString install_fake_model(const llm::Manifest& m) {
  const QString dir = llm::model_dir();
  write_test_file(llm::model_path(dir, m), "GGUF stand-in model for tests\n");
  write_test_file(llm::verified_marker(dir, m), QByteArray::fromStdString(m.sha256));
  return llm::model_path(dir, m);
}

QString install_model_file(const QString& file) {
  const llm::Manifest& m = llm::manifest();
  const QString dir = llm::model_dir();
  // Linking creates no directories, so this one must exist first; the link also fails if the path
  // is already taken.
  QDir().mkpath(dir);
  QString path = llm::model_path(dir, m);
  EXPECT_TRUE(QFile::link(file, path)) << path.toStdString();
  write_test_file(llm::verified_marker(dir, m), QByteArray::fromStdString(m.sha256));
  return path;
}

}  // namespace vantu::testing
