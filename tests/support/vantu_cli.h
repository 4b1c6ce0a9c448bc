// Test helper: runs the built vantu-cli (beside the other programs) to its end and gives its exit
// status and both outputs as text. The environment (XDG sandbox, VANTU_LLAMA_BIN, ...) is
// inherited.
#pragma once

#include <QString>
#include <QStringList>

namespace vantu::testing {

struct CliResult {
  int status = -1;
  QString out;
  QString err;
};

CliResult vantu_cli(const QStringList& args);

}  // namespace vantu::testing
