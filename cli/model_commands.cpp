// vantu-cli model ...: the state of the on-device model.
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/base/json.h"
#include "core/llm/model_status.h"

namespace vantu::cli {

int model_status_command(const QStringList& args) {
  expect_no_arguments(args);
  print_line(json::dump(llm::to_json(llm::model_status())));
  return 0;
}

}  // namespace vantu::cli
