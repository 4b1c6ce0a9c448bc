#include "tests/support/fake_model.h"

#include "tests/support/test_files.h"

namespace vantu::testing {

QString install_fake_model(const llm::Manifest& m) {
  const QString dir = llm::model_dir();
  write_test_file(llm::model_path(dir, m), "GGUF stand-in model for tests\n");
  write_test_file(llm::verified_marker(dir, m), QByteArray::fromStdString(m.sha256));
  return llm::model_path(dir, m);
}

}  // namespace vantu::testing
