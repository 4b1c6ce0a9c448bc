// vantu-cli recognise IMAGE: the recognised lines of an image file, as the screens receive them.
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/image_file.h"
#include "cli/output.h"
#include "cli/settings_recogniser.h"
#include "core/base/json.h"

namespace vantu::cli {

int recognise_command(const QStringList& args) {
  const Arguments arguments(args, {}, {"IMAGE"});
  SettingsRecogniser recogniser;
  print_line(json::dump(ocr::to_json(recognise_file(arguments.positional(0), recogniser))));
  return 0;
}

}  // namespace vantu::cli
