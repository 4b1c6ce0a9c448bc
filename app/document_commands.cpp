// The documents window's one command: the page names a file by its path, which must be one the
// window took from a drop or its file chooser and handed to the page, and the file is read,
// structured and saved as a capture here, on a worker thread. The file's bytes never cross the
// channel, and neither does the document's tree: the answer is what the window shows of the saved
// document (its view and its rendering in the format it was saved in). Progress goes to the
// window that started the reading, and `cancel_job` stops it at the next page or chunk, before
// anything is saved.
#include <QFileInfo>

#include "app/bridge/events.h"
#include "app/commands.h"
#include "core/base/errors.h"
#include "core/base/platform.h"
#include "core/documents/document_file.h"
#include "core/documents/document_flow.h"
#include "core/documents/document_json.h"
#include "core/flows/saving.h"
#include "core/llm/model_status.h"
#include "core/ocr/recogniser.h"
#include "core/store/captures.h"
#include "core/store/record_views.h"
#include "core/store/settings.h"
#include "core/structure/renderers.h"

namespace vantu::app {
namespace {

constexpr char kNotHandedMessage[] =
    "Only a file dropped on this window or chosen in it can be read.";

// The document read from `path` by `job`, saved in the settings' default format as it is when the
// reading ends (it may have changed while the file was read).
json::Json read_and_save(EngineServices& engine, const QString& path, const JobContext& job) {
  if (!engine.handed.was_handed(job.window, path)) throw Error(kNotHandedMessage);
  const QByteArray bytes = documents::read_document_bytes(path);
  documents::StructureOptions options;
  options.os = QString::fromLatin1(kOsName);
  options.model = llm::model_status();
  options.signal = job.stop;
  options.onProgress = [&job](const documents::ReadingProgress& progress) {
    job.progress(QString::fromLatin1(events::kReadingProgress), documents::to_json(progress));
  };
  ocr::ToolRecogniser recogniser(store::recognition_languages(engine.db));
  const QString name = QFileInfo(path).fileName();
  const structure::CapturePart part =
      documents::readDocumentFile(name, bytes, engine.runner, recogniser, options);
  if (job.stop.stop_requested()) throw StoppedError();
  const auto record = store::getCapture(engine.db, flows::save_document(engine.db, part, name));
  if (!record) throw Error("The document could not be saved");
  json::Json out;
  out["capture"] = store::document_view(*record);
  out["preview"] = store::rendered_view(structure::renderParts(record->parts, record->format));
  return out;
}

}  // namespace

void add_document_commands(CommandTable& table, EngineServices& engine) {
  HandedFiles& handed = engine.handed;
  table.on_page_gone([&handed](const QString& window) { handed.drop(window); });

  // A window reads one document at a time: a second reading stops the first.
  table.add_job(
      "read_document_file", {"path"},
      [&engine](const Args& args) -> JobWork {
        return [&engine, path = args.string("path")](const JobContext& job) {
          return read_and_save(engine, path, job);
        };
      },
      "reading");
}

}  // namespace vantu::app
