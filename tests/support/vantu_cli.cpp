/*
 * Runs the program through run_process and folds every end other than Exited into status -1,
 * keeping the output that was captured.
 */
#include "tests/support/vantu_cli.h"

#include <chrono>

#include "core/base/process.h"

namespace vantu::testing {

CliResult vantu_cli(const QStringList& args) {
  const auto result = run_process(VANTU_BIN_DIR "/vantu-cli", args, std::chrono::minutes(2));
  return {result.end == ProcessResult::End::Exited ? result.exit_code : -1,
          QString::fromUtf8(result.out), QString::fromUtf8(result.err)};
}

}  // namespace vantu::testing
