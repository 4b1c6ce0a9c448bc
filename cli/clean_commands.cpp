// vantu-cli clean: cleans a stored capture (storing the cleaned version beside it) or the parts of
// a tree_json file (storing nothing), and the cleaning step of vantu-cli capture --clean. Progress
// goes to standard error (one line redrawn in place on a terminal, plain lines otherwise); Ctrl+C
// stops the model request in flight with "Stopped. Nothing was copied." and exit status 130,
// storing nothing.
#include <QFile>
#include <cstdio>
#include <optional>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/interrupt_stop.h"
#include "cli/output.h"
#include "cli/progress_line.h"
#include "core/base/errors.h"
#include "core/base/json.h"
#include "core/base/platform.h"
#include "core/cleaners/pipeline.h"
#include "core/llm/model_runner.h"
#include "core/store/captures.h"
#include "core/store/clean_capture.h"
#include "core/store/database.h"
#include "core/store/settings.h"
#include "core/structure/renderers.h"
#include "core/structure/tree_json.h"

namespace vantu::cli {
namespace {

// An unset field is different from an empty one: unset cleaners come from the settings, and an
// unset format comes from the stored capture, or is plain for a file.
struct Options {
  QString target;  // a capture id or a tree_json file
  std::optional<QStringList> cleaners;
  std::optional<structure::Format> format;
  bool json = false;
};

Options parse_options(const QStringList& args) {
  const Arguments arguments(args, {{"cleaners", "LIST"}, {"format", "F"}, {"json"}}, {"ID|FILE"});
  Options options;
  options.target = arguments.positional(0);
  if (arguments.is_set("cleaners")) {
    // Empty entries vanish, so "secrets,,tone" gives two ids. A lone comma gives an empty list
    // that still counts as set, so it overrides the cleaners in the settings.
    options.cleaners = arguments.value("cleaners").split(',', Qt::SkipEmptyParts);
  }
  if (arguments.is_set("format")) options.format = parse_format_option(arguments.value("format"));
  options.json = arguments.is_set("json");
  return options;
}

// progressLine on the progress line; a log gets each text once.
class CleaningView {
 public:
  void show(const cleaners::CleaningProgress& progress) {
    const std::string text = cleaners::progressLine(progress).toStdString();
    if (m_line.on_terminal() || text != m_last) m_line.draw(text);
    m_last = text;
  }

 private:
  ProgressLine m_line;
  std::string m_last;
};

void print_version(const structure::CleanedVersion& cleaned, structure::Format format, bool json) {
  if (json) {
    print_line(json::dump(structure::to_json(cleaned)));
    return;
  }
  const structure::RenderedText rendered = structure::renderParts(cleaned.parts, format);
  // Formats that yield HTML print that; the others print their text.
  print_line(rendered.html.value_or(rendered.text));
}

// Decides between a capture and a file by the target's text alone: "12" is an id even when a file
// of that name exists, while "./12" is a path. A number too large for 64 bits is treated as a path
// too.
std::optional<std::int64_t> capture_id(const QString& target) {
  bool number = false;
  const qlonglong id = target.toLongLong(&number);
  if (!number) return std::nullopt;
  return id;
}

}  // namespace

structure::CleanedVersion clean_with_progress(const std::vector<structure::CapturePart>& parts,
                                              const QStringList& ids, std::stop_token stop) {
  CleaningView progress;
  return store::cleanedVersion(
      parts, ids, llm::model_runner(),
      [&progress](const cleaners::CleaningProgress& p) { progress.show(p); }, std::move(stop));
}

int clean_command(const QStringList& args) {
  const Options options = parse_options(args);
  InterruptStop interrupt;
  interrupt.watch();  // the work waits on the model and the recognition tool throughout
  store::Database db(store::Database::default_path());
  const QStringList ids = cleaners::checked_cleaners(
      options.cleaners.value_or(store::loadSettings(db, kOsName).cleaners));
  if (const auto id = capture_id(options.target)) {
    const auto record = store::getCapture(db, *id);
    if (!record) return fail("No capture with the id " + std::to_string(*id));
    std::optional<store::CaptureRecord> cleaned;
    {
      CleaningView progress;
      cleaned = store::cleanCapture(
          db, *record, ids, llm::model_runner(),
          [&progress](const cleaners::CleaningProgress& p) { progress.show(p); },
          interrupt.token());
    }
    const structure::Format format = options.format.value_or(cleaned->format);
    if (!cleaned->cleaned) {  // no cleaners: the stored cleaned version was cleared
      print_version({{}, cleaned->parts, json::Json::object(), {}}, format, options.json);
      return 0;
    }
    print_version(*cleaned->cleaned, format, options.json);
    std::fprintf(stderr, "%s\n", qPrintable(cleaners::describeReport(cleaned->cleaned)));
    return 0;
  }
  QFile file(options.target);
  if (!file.open(QIODevice::ReadOnly)) {
    return fail("cannot read " + options.target.toStdString() + ": " +
                file.errorString().toStdString());
  }
  const auto parts = structure::parse_tree_json(QString::fromUtf8(file.readAll()));
  const structure::CleanedVersion cleaned = clean_with_progress(parts, ids, interrupt.token());
  print_version(cleaned, options.format.value_or(structure::Format::Plain), options.json);
  std::fprintf(stderr, "%s\n", qPrintable(cleaners::describeReport(std::optional(cleaned))));
  return 0;
}

}  // namespace vantu::cli
