// Test helper: runs the built vantu-cli (from VANTU_BIN_DIR) to its end and gives its exit status
// and both outputs as text. The environment (XDG sandbox, VANTU_LLAMA_BIN, ...) is inherited.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

#include "core/base/process.h"

namespace vantu::testing {

struct CliResult {
  int status = -1;
  QString out;
  QString err;
};

inline CliResult vantu_cli(const QStringList& args) {
  const auto result = run_process(VANTU_BIN_DIR "/vantu-cli", args, std::chrono::minutes(2));
  return {result.end == ProcessResult::End::Exited ? result.exit_code : -1,
          QString::fromUtf8(result.out), QString::fromUtf8(result.err)};
}

}  // namespace vantu::testing
