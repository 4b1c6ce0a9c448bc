// vantu-cli render and capture: the renderings of stored block trees, and a whole capture (text
// recognition, structuring by the on-device model, rendering) of an image file taken as the
// selected screen area.
#include <QFile>
#include <cstdio>
#include <exception>
#include <optional>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/image_file.h"
#include "cli/interrupt_stop.h"
#include "cli/output.h"
#include "cli/settings_recogniser.h"
#include "core/base/errors.h"
#include "core/base/json.h"
#include "core/cleaners/cleaning_report.h"
#include "core/cleaners/pipeline.h"
#include "core/flows/capture_flow.h"
#include "core/flows/saving.h"
#include "core/llm/model_runner.h"
#include "core/llm/model_status.h"
#include "core/ocr/line_filter.h"
#include "core/store/captures.h"
#include "core/store/database.h"
#include "core/structure/renderers.h"
#include "core/structure/structure_errors.h"
#include "core/structure/tree_json.h"

namespace vantu::cli {
namespace {

// The --format option; plain when absent.
structure::Format format_of(const Arguments& arguments) {
  return arguments.is_set("format") ? parse_format_option(arguments.value("format"))
                                    : structure::Format::Plain;
}

// The parts stored in a file: a list of parts, or one part as `capture --json` prints it. Throws
// Error "cannot read PATH: REASON" for a file that cannot be read or does not hold parts.
std::vector<structure::CapturePart> read_parts(const QString& path) {
  const auto cannot_read = [&path](const std::string& reason) {
    return Error("cannot read " + path.toStdString() + ": " + reason);
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw cannot_read(file.errorString().toStdString());
  const QByteArray text = file.readAll();
  if (file.error() != QFileDevice::NoError) throw cannot_read(file.errorString().toStdString());
  try {
    json::Json value = json::parse(std::string_view(text.constData(), text.size()));
    if (value.is_object()) value = json::Json::array({std::move(value)});
    return structure::parts_from_json(value);
  } catch (const std::exception& e) {
    throw cannot_read(e.what());
  }
}

// The rendering as the clipboard would take it; for rich text the HTML.
void print_rendering(const std::vector<structure::CapturePart>& parts, structure::Format format) {
  const structure::RenderedText rendered = structure::renderParts(parts, format);
  print_line(rendered.html.value_or(rendered.text));
}

// The image file as a selected area: its recognised lines that go on to structuring, and its size
// in pixels.
ocr::SelectionResult read_selection(const QString& image, ocr::Recogniser& recogniser) {
  ocr::SelectionResult selection;
  const QSize size = image_size(image);
  selection.width = static_cast<std::uint32_t>(size.width());
  selection.height = static_cast<std::uint32_t>(size.height());
  selection.lines =
      ocr::lines_of_selection(recognise_file(image, recogniser), selection.width, selection.height);
  return selection;
}

}  // namespace

int render_command(const QStringList& args) {
  const Arguments arguments(args, {{"format", "F"}}, {"FILE"});
  const structure::Format format = format_of(arguments);
  print_rendering(read_parts(arguments.positional(0)), format);
  return 0;
}

int capture_command(const QStringList& args) {
  const Arguments arguments(args, {{"format", "F"}, {"json"}, {"no-save"}, {"clean", "LIST"}},
                            {"IMAGE"});
  const structure::Format format = format_of(arguments);
  const QStringList cleaner_ids =
      arguments.is_set("clean")
          ? cleaners::checked_cleaners(arguments.value("clean").split(',', Qt::SkipEmptyParts))
          : QStringList();
  InterruptStop interrupt;
  interrupt.watch();  // the work waits on the model and the recognition tool throughout
  try {
    llm::ready_model_status();  // before the image is read: recognition takes its time
    SettingsRecogniser recogniser;
    const structure::CapturePart part = flows::read_and_structure(
        [&] { return read_selection(arguments.positional(0), recogniser); }, llm::model_runner(),
        interrupt.token());
    std::optional<structure::CleanedVersion> cleaned;
    if (!cleaner_ids.isEmpty()) {
      cleaned = clean_with_progress({part}, cleaner_ids, interrupt.token());
    }
    const std::vector<structure::CapturePart> shown = cleaned ? cleaned->parts : std::vector{part};
    if (arguments.is_set("json")) {
      print_line(json::dump(structure::to_json(shown.front())));
    } else {
      print_rendering(shown, format);
    }
    if (cleaned) {
      std::fprintf(stderr, "%s\n", qPrintable(cleaners::describeReport(cleaned)));
    }
    if (!arguments.is_set("no-save")) {
      store::Database db(store::Database::default_path());
      const std::int64_t id =
          flows::save_in_default_format(db, {part}, store::kKindCapture, std::nullopt, cleaned);
      std::fprintf(stderr, "saved capture %lld\n", static_cast<long long>(id));
    }
    return 0;
  } catch (const structure::StructureFailedError& e) {
    return fail(e.message() + "\n" + message_of(e.cause()));
  }
}

}  // namespace vantu::cli
