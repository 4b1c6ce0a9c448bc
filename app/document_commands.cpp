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
#include "core/cleaners/cleaning_report.h"
#include "core/documents/document_file.h"
#include "core/documents/document_flow.h"
#include "core/documents/document_json.h"
#include "core/llm/model_status.h"
#include "core/store/capture_views.h"
#include "core/store/captures.h"
#include "core/store/settings.h"
#include "core/structure/renderers.h"
#include "core/structure/tree_json.h"

namespace vantu::app {
namespace {

constexpr char kNotHandedMessage[] =
    "Only a file dropped on this window or chosen in it can be read.";

// What the documents window shows of a saved document: the record's view without its parts and
// plain texts, which are most of a long document's record and of which the window draws nothing.
json::Json document_view(const store::CaptureRecord& record) {
  const structure::CaptureMeta& first = record.parts.front().meta;
  json::Json out;
  out["id"] = record.id;
  out["title"] = store::captureTitle(record).toStdString();
  out["sourceName"] = record.sourceName ? json::Json(record.sourceName->toStdString()) : nullptr;
  out["wordCount"] = record.wordCount;
  out["source"] = first.source.value_or(nullptr);
  out["cleaned"] = nullptr;
  if (record.cleaned) {
    json::Json cleaners = json::Json::array();
    for (const QString& id : record.cleaned->cleaners) cleaners.push_back(id.toStdString());
    out["cleaned"] = json::Json{{"cleaners", std::move(cleaners)}};
  }
  out["cleanedSummary"] = cleaners::describeReport(record.cleaned).toStdString();
  return out;
}

}  // namespace

void add_document_commands(CommandTable& table, store::Database& db, HandedFiles& handed) {
  auto held = std::make_shared<ReadDocuments>();
  table.on_page_gone([held, &handed](const QString& window) {
    held->drop(window);
    handed.drop(window);
  });

  // A window reads one document at a time: a second reading stops the first.
  table.add_job(
      "read_document_file",
      [held, &handed](const Args& args) -> JobWork {
        return [held, &handed, path = args.string("path")](const JobContext& job) {
          if (!handed.was_handed(job.window, path)) throw Error(kNotHandedMessage);
          held->begin(job.window, job.id);
          const QByteArray bytes = documents::read_document_bytes(path);
          const auto report = [&job](const documents::ReadingProgress& progress) {
            job.progress(QString::fromLatin1(events::kReadingProgress),
                         documents::to_json(progress));
          };
          const QString name = QFileInfo(path).fileName();
          structure::CapturePart part = documents::readDocumentFile(
              name, bytes, QString::fromLatin1(kOsName), llm::model_status(), job.stop, report);
          json::Json source = part.meta.source.value_or(nullptr);
          held->keep(job.window, job.id, {name, std::move(part)});
          return source;
        };
      },
      "reading");

  // Saves in the default format of the settings as they are now (they may have changed while
  // the file was read). Refused before anything is stored when the window holds no finished
  // reading of that job.
  table.add_for_window(
      "save_document", Runs::Task, [&db, held](const Args& args, const QString& window) -> Work {
        const std::int64_t job = args.i64("jobId");
        std::shared_ptr<const ReadDocuments::Read> read = held->take(window, job);
        if (!read) {
          throw Error("No read document is held for job " + std::to_string(job) +
                      ". Read the file again.");
        }
        return [&db, read = std::move(read)] {
          const structure::Format format = store::loadSettings(db, kOsName).defaultFormat;
          const std::int64_t id =
              store::saveCapture(db, {read->part}, format, store::kKindDocument, read->name);
          const auto record = store::getCapture(db, id);
          if (!record) throw Error("The document could not be saved");
          const structure::RenderedText rendered = structure::renderParts(record->parts, format);
          json::Json preview;
          preview["format"] = std::string(structure::format_name(format));
          preview["text"] = rendered.text.toStdString();
          preview["html"] = rendered.html ? json::Json(rendered.html->toStdString()) : nullptr;
          json::Json out;
          out["capture"] = document_view(*record);
          out["preview"] = std::move(preview);
          return out;
        };
      });
}

}  // namespace vantu::app
