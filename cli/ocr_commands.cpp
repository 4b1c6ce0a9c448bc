// vantu-cli recognise IMAGE: the recognised lines of an image file, as the screens receive them.
#include "cli/commands.h"
#include "cli/output.h"
#include "core/base/json.h"
#include "core/ocr/recognise.h"

namespace vantu::cli {

int recognise_command(const QStringList& args) {
  if (args.size() != 1) return usage_error("recognise IMAGE");
  print_line(json::dump(ocr::to_json(ocr::recognise(args.first()))));
  return 0;
}

}  // namespace vantu::cli
