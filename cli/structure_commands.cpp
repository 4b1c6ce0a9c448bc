// vantu-cli render and capture: the renderings of stored block trees, and a whole capture (text
// recognition, structuring by the on-device model, rendering) of an image file taken as the
// selected screen area.
#include <QFile>
#include <QImageReader>
#include <cstdio>
#include <exception>
#include <optional>

#include "cli/commands.h"
#include "cli/interrupt_stop.h"
#include "cli/output.h"
#include "core/base/errors.h"
#include "core/base/json.h"
#include "core/base/platform.h"
#include "core/cleaners/cleaning_report.h"
#include "core/cleaners/pipeline.h"
#include "core/llm/model_status.h"
#include "core/ocr/recognise.h"
#include "core/store/captures.h"
#include "core/store/database.h"
#include "core/structure/renderers.h"
#include "core/structure/structure_errors.h"
#include "core/structure/structuring.h"
#include "core/structure/tree_json.h"

namespace vantu::cli {
namespace {

constexpr char kRenderUsage[] = "render FILE [--format plain|rich|markdown|visual]";
constexpr char kCaptureUsage[] =
    "capture IMAGE [--format plain|rich|markdown|visual] [--json] [--no-save] [--clean LIST]";

struct Options {
  QString file;
  structure::Format format = structure::Format::Plain;
  bool json = false;
  bool save = true;
  QStringList cleaners;  // checked ids, catalogue order
};

// One file argument, "--format F" and, for capture, "--json" and "--no-save", in any order.
std::optional<Options> parse_options(const QStringList& args, bool capture) {
  Options options;
  bool have_file = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == "--format" && i + 1 < args.size()) {
      const auto format = structure::parse_format(args[++i].toStdString());
      if (!format) return std::nullopt;
      options.format = *format;
    } else if (args[i] == "--json" && capture) {
      options.json = true;
    } else if (args[i] == "--no-save" && capture) {
      options.save = false;
    } else if (args[i] == "--clean" && capture && i + 1 < args.size()) {
      options.cleaners = cleaners::checked_cleaners(args[++i].split(',', Qt::SkipEmptyParts));
    } else if (!have_file && !args[i].startsWith("--")) {
      options.file = args[i];
      have_file = true;
    } else {
      return std::nullopt;
    }
  }
  if (!have_file) return std::nullopt;
  return options;
}

// The rendering as the clipboard would take it; for rich text the HTML.
void print_rendering(const std::vector<structure::CapturePart>& parts, structure::Format format) {
  const structure::RenderedText rendered = structure::renderParts(parts, format);
  print_line(rendered.html.value_or(rendered.text));
}

// The image file as a selected area: its recognised lines and its size in pixels.
ocr::SelectionResult read_selection(const QString& image) {
  ocr::SelectionResult selection;
  selection.lines = ocr::recognise(image);
  QImageReader reader(image);
  const QSize size = reader.size();
  if (!size.isValid())
    throw Error("cannot read " + image.toStdString() + ": " + reader.errorString().toStdString());
  selection.width = static_cast<std::uint32_t>(size.width());
  selection.height = static_cast<std::uint32_t>(size.height());
  return selection;
}

structure::CapturePart structure_image(const QString& image) {
  const llm::ModelStatus model = llm::model_status();
  if (model.state != "ready") throw Error("The on-device model is not installed yet.");
  const ocr::SelectionResult selection = read_selection(image);
  return structure::structureCapture(selection, QString::fromLatin1(kOsName), model,
                                     structure::model_run());
}

}  // namespace

int render_command(const QStringList& args) {
  const auto options = parse_options(args, false);
  if (!options) return usage_error(kRenderUsage);
  QFile file(options->file);
  if (!file.open(QIODevice::ReadOnly)) {
    return fail("cannot read " + options->file.toStdString() + ": " +
                file.errorString().toStdString());
  }
  print_rendering(structure::parse_tree_json(QString::fromUtf8(file.readAll())), options->format);
  return 0;
}

int capture_command(const QStringList& args) {
  const auto options = parse_options(args, true);
  if (!options) return usage_error(kCaptureUsage);
  const InterruptStop interrupt;
  try {
    const structure::CapturePart part = structure_image(options->file);
    std::optional<structure::CleanedVersion> cleaned;
    if (!options->cleaners.isEmpty()) {
      cleaned = clean_with_progress({part}, options->cleaners, interrupt.token());
    }
    const std::vector<structure::CapturePart> shown = cleaned ? cleaned->parts : std::vector{part};
    if (options->json) {
      print_line(json::dump(structure::to_json(shown.front())));
    } else {
      print_rendering(shown, options->format);
    }
    if (cleaned) {
      std::fprintf(stderr, "%s\n", qPrintable(cleaners::describeReport(cleaned)));
    }
    if (options->save) {
      const std::int64_t id = save_capture_part(part);
      if (cleaned) {
        store::Database db(store::Database::default_path());
        store::setCleaned(db, id, cleaned);
      }
      std::fprintf(stderr, "saved capture %lld\n", static_cast<long long>(id));
    }
    return 0;
  } catch (const structure::StructureFailedError& e) {
    return fail(e.message() + "\n" + message_of(e.cause()));
  } catch (const cleaners::CleanAbortedError& stop) {
    return stopped(stop);
  }
}

}  // namespace vantu::cli
