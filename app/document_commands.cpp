// The documents window's reading: the page names a file by its path, which must be one the
// window took from a drop or its file chooser and handed to the page, and the file is read,
// structured and answered as one capture part here, on a worker thread. The file's bytes never
// cross the channel; progress goes to the window that started the reading, and `cancel_job` stops
// it at the next page or chunk.
//
// The part read is held for the window (ReadDocuments) and the reading answers only the
// document's source; the window saves the part by the reading's job id. So a long document never
// crosses the channel as a tree: saving answers what the window shows of it (its view and first
// preview in the default format), and the window shows the document after one more call.
#include <QFileInfo>
#include <memory>

#include "app/bridge/events.h"
#include "app/commands.h"
#include "app/read_documents.h"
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

}  // namespace

void add_document_commands(CommandTable& table, EngineServices& engine) {
  auto held = std::make_shared<ReadDocuments>();
  HandedFiles& handed = engine.handed;
  table.on_page_gone([held, &handed](const QString& window) {
    held->drop(window);
    handed.drop(window);
  });

  // A window reads one document at a time: a second reading stops the first.
  table.add_job(
      "read_document_file", {"path"},
      [held, &engine](const Args& args) -> JobWork {
        return [held, &engine, path = args.string("path")](const JobContext& job) {
          if (!engine.handed.was_handed(job.window, path)) throw Error(kNotHandedMessage);
          held->begin(job.window, job.id);
          const QByteArray bytes = documents::read_document_bytes(path);
          documents::StructureOptions options;
          options.os = QString::fromLatin1(kOsName);
          options.model = llm::model_status();
          options.signal = job.stop;
          options.onProgress = [&job](const documents::ReadingProgress& progress) {
            job.progress(QString::fromLatin1(events::kReadingProgress),
                         documents::to_json(progress));
          };
          ocr::ToolRecogniser recogniser(store::recognition_languages(engine.db));
          const QString name = QFileInfo(path).fileName();
          structure::CapturePart part =
              documents::readDocumentFile(name, bytes, engine.runner, recogniser, options);
          json::Json source = part.meta.source.value_or(nullptr);
          held->keep(job.window, job.id, {name, std::move(part)});
          return source;
        };
      },
      "reading");

  // Refused before anything is stored when the window holds no finished reading of that job.
  // Answers the window's view of the saved document and its rendering in the format it was saved
  // in.
  table.add_for_window("save_document", Runs::Task, {"jobId"},
                       [&engine, held](const Args& args, const QString& window) -> Work {
                         const std::int64_t job = args.i64("jobId");
                         std::shared_ptr<const ReadDocuments::Read> read = held->take(window, job);
                         if (!read) {
                           throw Error("No read document is held for job " + std::to_string(job) +
                                       ". Read the file again.");
                         }
                         return [&db = engine.db, read = std::move(read)] {
                           const auto record = store::getCapture(
                               db, flows::save_document(db, read->part, read->name));
                           if (!record) throw Error("The document could not be saved");
                           json::Json out;
                           out["capture"] = store::document_view(*record);
                           out["preview"] = store::rendered_view(
                               structure::renderParts(record->parts, record->format));
                           return out;
                         };
                       });
}

}  // namespace vantu::app
