// vantu-cli document: reads a document file, structures it like the documents window does,
// optionally cleans it, saves it as a "document" capture (with its cleaned version) and prints its
// rendering; or, with --pages, prints what the reader gives without structuring. Progress goes to
// standard error (a bar redrawn in place on a terminal, plain lines otherwise); Ctrl+C stops at the
// next page or chunk and nothing is saved.
#include <QDateTime>
#include <QFileInfo>
#include <cstdio>
#include <optional>
#include <stop_token>
#include <string>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/interrupt_stop.h"
#include "cli/output.h"
#include "cli/progress_line.h"
#include "core/base/errors.h"
#include "core/base/json.h"
#include "core/base/platform.h"
#include "core/cleaners/pipeline.h"
#include "core/documents/document_error.h"
#include "core/documents/document_file.h"
#include "core/documents/document_flow.h"
#include "core/documents/document_json.h"
#include "core/documents/intake.h"
#include "core/llm/model_status.h"
#include "core/ocr/line_filter.h"
#include "core/ocr/recognise.h"
#include "core/store/captures.h"
#include "core/store/database.h"
#include "core/store/settings.h"
#include "core/structure/renderers.h"
#include "core/structure/tree_json.h"

namespace vantu::cli {
namespace {

struct Options {
  QString file;
  structure::Format format = structure::Format::Plain;
  bool json = false;
  bool save = true;
  bool pages = false;
  QStringList cleaners;  // checked ids, catalogue order
};

// FILE with --format, --json, --no-save and --clean, or FILE --pages alone.
Options parse_options(const QStringList& args) {
  const Arguments arguments(
      args, {{"format", "F"}, {"json"}, {"no-save"}, {"clean", "LIST"}, {"pages"}}, {"FILE"});
  Options options;
  options.file = arguments.positional(0);
  if (arguments.is_set("format")) options.format = parse_format_option(arguments.value("format"));
  options.json = arguments.is_set("json");
  options.save = !arguments.is_set("no-save");
  options.pages = arguments.is_set("pages");
  if (arguments.is_set("clean")) {
    options.cleaners =
        cleaners::checked_cleaners(arguments.value("clean").split(',', Qt::SkipEmptyParts));
  }
  for (const char* structuring : {"format", "json", "no-save", "clean"}) {
    if (options.pages && arguments.is_set(structuring)) {
      throw UsageError(QStringLiteral("--pages prints the file unstructured and takes no --%1")
                           .arg(structuring));
    }
  }
  return options;
}

class ProgressView {
 public:
  void show(const documents::ReadingProgress& p) {
    const bool reading = p.phase == documents::ReadingProgress::Phase::Reading;
    if (!reading && p.total == 0) return;  // the file gave its own structure: nothing to wait for
    std::string text = reading ? "reading page " : "structuring chunk ";
    text += std::to_string(p.done) + " of " + std::to_string(p.total);
    if (p.ocrPages > 0) text += " (" + std::to_string(p.ocrPages) + " recognised)";
    if (!m_line.on_terminal()) {
      m_line.draw(text);
      return;
    }
    m_line.draw(progress_bar(p.total > 0 ? double(p.done) / p.total : 0) + " " + text);
    if (p.done == p.total) m_line.end_line();
  }

 private:
  ProgressLine m_line;
};

std::int64_t save_document(const structure::CapturePart& part, const QString& name,
                           const std::optional<structure::CleanedVersion>& cleaned) {
  store::Database db(store::Database::default_path());
  const store::Settings settings = store::loadSettings(db, kOsName);
  const std::int64_t id =
      store::saveCapture(db, {part}, settings.defaultFormat, store::kKindDocument, name);
  if (cleaned) store::setCleaned(db, id, cleaned);
  return id;
}

structure::CleanedVersion clean_document(const structure::CapturePart& part, const QStringList& ids,
                                         std::stop_token stop) {
  cleaners::CleanOptions options;
  options.cleaners = ids;
  options.run = cleaners::llama_model_run(stop);
  options.signal = stop;
  options.onProgress = [](const cleaners::CleaningProgress& progress) {
    std::fprintf(stderr, "%s\n", qPrintable(cleaners::progressLine(progress)));
  };
  cleaners::CleanResult result = cleaners::cleanParts({part}, options);
  return {result.report.cleaners, std::move(result.parts), cleaners::to_json(result.report),
          structure::iso_timestamp(QDateTime::currentDateTimeUtc())};
}

}  // namespace

int document_command(const QStringList& args) {
  const Options options = parse_options(args);
  InterruptStop interrupt;
  ProgressView view;
  const auto on_progress = [&](const documents::ReadingProgress& p) {
    // Reading stops between pages; structuring waits on the model, which a stop must end at once.
    if (p.phase == documents::ReadingProgress::Phase::Structuring && p.total > 0) {
      interrupt.watch();
    } else {
      interrupt.poll();
    }
    view.show(p);
  };
  // A signal as a reading ends stops the command here.
  const auto stop_if_signalled = [&interrupt] {
    interrupt.poll();
    if (interrupt.token().stop_requested()) throw documents::stopped_error();
  };
  const QString name = QFileInfo(options.file).fileName();
  const QByteArray bytes = documents::read_document_bytes(options.file);
  // A PDF is read page by page, and on_progress turns a signal into the stop between pages;
  // every other reader looks at the token as it goes, which the signal must reach at once.
  if (documents::sniff_file(name, bytes) != documents::DocumentKind::Pdf) interrupt.watch();
  if (options.pages) {
    documents::ReadOptions read;
    read.ocr = [](const QString& png_path) {
      return ocr::lines_with_text(ocr::recognise(png_path));
    };
    read.onProgress = on_progress;
    read.signal = interrupt.token();
    const documents::ReadDocument document = documents::readDocument(name, bytes, read);
    stop_if_signalled();
    print_line(documents::to_json_text(document));
    return 0;
  }
  const llm::ModelStatus model = llm::model_status();
  structure::CapturePart part = documents::readDocumentFile(
      name, bytes, QString::fromLatin1(kOsName), model, interrupt.token(), on_progress);
  stop_if_signalled();
  std::optional<structure::CleanedVersion> cleaned;
  if (!options.cleaners.isEmpty()) {
    interrupt.watch();
    cleaned = clean_document(part, options.cleaners, interrupt.token());
  }
  // The part itself is shown when nothing cleaned it: a 200-page tree is not copied for that.
  std::vector<structure::CapturePart> parts;
  parts.push_back(std::move(part));
  const std::vector<structure::CapturePart>& shown = cleaned ? cleaned->parts : parts;
  if (options.json) {
    print_line(structure::to_json_text(shown.front()));
  } else {
    const auto rendered = structure::renderParts(shown, options.format);
    print_line(rendered.html.value_or(rendered.text));
  }
  if (options.save) {
    std::fprintf(stderr, "saved document %lld\n",
                 static_cast<long long>(save_document(parts.front(), name, cleaned)));
  }
  return 0;
}

}  // namespace vantu::cli
