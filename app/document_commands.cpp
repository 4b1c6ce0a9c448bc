// The documents window's reading: the page names a file by its path (the window took it from a
// drop or its file chooser), and the file is read, structured and answered as one capture part
// here, on a worker thread. The file's bytes never cross the channel; progress goes to the
// window that started the reading, and `cancel_job` stops it at the next page or chunk.
#include <QFileInfo>

#include "app/bridge/events.h"
#include "app/commands.h"
#include "core/base/platform.h"
#include "core/documents/document_file.h"
#include "core/documents/document_flow.h"
#include "core/documents/document_json.h"
#include "core/llm/model_status.h"
#include "core/structure/tree_json.h"

namespace vantu::app {

void add_document_commands(CommandTable& table) {
  // A window reads one document at a time: a second reading stops the first.
  table.add_job(
      "read_document_file",
      [](const Args& args) -> JobWork {
        return [path = args.string("path")](const JobContext& job) {
          const documents::DocumentFile file(path);
          const auto report = [&job](const documents::ReadingProgress& progress) {
            job.progress(QString::fromLatin1(events::kReadingProgress),
                         documents::to_json(progress));
          };
          return structure::to_json(documents::readDocumentFile(
              QFileInfo(path).fileName(), file.bytes(), QString::fromLatin1(kOsName),
              llm::model_status(), job.stop, report));
        };
      },
      "reading");
}

}  // namespace vantu::app
