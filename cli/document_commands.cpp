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
#include "cli/settings_recogniser.h"
#include "core/base/errors.h"
#include "core/base/json.h"
#include "core/base/platform.h"
#include "core/cleaners/pipeline.h"
#include "core/documents/document_file.h"
#include "core/documents/document_flow.h"
#include "core/documents/document_json.h"
#include "core/documents/intake.h"
#include "core/flows/saving.h"
#include "core/llm/model_runner.h"
#include "core/llm/model_status.h"
#include "core/store/database.h"
#include "core/structure/renderers.h"
#include "core/structure/tree_json.h"

namespace vantu::cli {
namespace {

// The format here governs only what is printed; the saved capture gets the default format of the
// settings.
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
    // Checked while parsing, so an unknown id ends the command before the document is read.
    options.cleaners =
        cleaners::checked_cleaners(arguments.value("clean").split(',', Qt::SkipEmptyParts));
  }
  // Rejects the options that the --pages path would ignore: "--pages --json" ends with a message
  // naming --json. The option values are parsed above, so a bad --format value is reported first.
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
    if (p.stage) {
      text += p.stage == llm::ModelStage::LoadingModel ? ": loading the model" : ": laying out";
    }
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
    if (interrupt.token().stop_requested()) throw StoppedError();
  };
  const QString name = QFileInfo(options.file).fileName();
  const QByteArray bytes = documents::read_document_bytes(options.file);
  // A PDF is read page by page, and on_progress turns a signal into the stop between pages;
  // every other reader looks at the token as it goes, which the signal must reach at once.
  if (documents::sniff_file(name, bytes) != documents::DocumentKind::Pdf) interrupt.watch();
  SettingsRecogniser recogniser;
  if (options.pages) {
    documents::ReadOptions read;
    read.recogniser = &recogniser;
    read.onProgress = on_progress;
    read.signal = interrupt.token();
    const documents::ReadDocument document = documents::readDocument(name, bytes, read);
    stop_if_signalled();
    print_line(documents::to_json_text(document));
    return 0;
  }
  documents::StructureOptions structuring;
  structuring.os = QString::fromLatin1(kOsName);
  structuring.model = llm::model_status();
  structuring.onProgress = on_progress;
  structuring.signal = interrupt.token();
  structure::CapturePart part =
      documents::readDocumentFile(name, bytes, llm::model_runner(), recogniser, structuring);
  stop_if_signalled();
  std::optional<structure::CleanedVersion> cleaned;
  if (!options.cleaners.isEmpty()) {
    interrupt.watch();
    cleaned = clean_with_progress({part}, options.cleaners, interrupt.token());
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
    store::Database db(store::Database::default_path());
    std::fprintf(stderr, "saved document %lld\n",
                 static_cast<long long>(flows::save_document(db, parts.front(), name, cleaned)));
  }
  return 0;
}

}  // namespace vantu::cli
