// vantu-cli recognise IMAGE: the recognised lines of an image file, as the screens receive them.
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/image_file.h"
#include "cli/output.h"
#include "core/base/json.h"
#include "core/ocr/recognise.h"

namespace vantu::cli {

int recognise_command(const QStringList& args) {
  const Arguments arguments(args, {}, {"IMAGE"});
  print_line(json::dump(ocr::to_json(recognise_file(arguments.positional(0)))));
  return 0;
}

}  // namespace vantu::cli
