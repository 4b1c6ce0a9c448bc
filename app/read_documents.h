// The documents the windows have read and not yet saved. A finished `read_document_file` job leaves
// its capture part here, and the window saves it by the job's id (`save_document`), so the whole
// document never travels back over the channel and is never decoded a second time. A window
// holds at most its latest reading: starting another drops the earlier one, and so does the
// window's page going away. Thread-safe: readings finish on worker threads.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "core/structure/block_tree.h"

namespace vantu::app {

class ReadDocuments {
 public:
  struct Read {
    QString name;  // the file name, the capture's source name
    structure::CapturePart part;
  };

  // Job `job` of `window` starts reading: the window's earlier reading is dropped. A page numbers
  // its jobs upwards, so a job older than the one held (its worker started late) changes nothing.
  void begin(const QString& window, std::int64_t job);
  // Holds what job `job` read, unless the window has started another reading (or gone) since.
  void keep(const QString& window, std::int64_t job, Read read);
  // Hands over what job `job` of `window` read, once: null when the window holds no finished
  // reading of that job (never started, still reading, replaced, dropped or taken before).
  std::shared_ptr<const Read> take(const QString& window, std::int64_t job);
  // Drops everything `window` holds.
  void drop(const QString& window);

 private:
  struct Held {
    std::int64_t job = 0;
    std::shared_ptr<const Read> read;  // null while the job is reading
  };

  std::mutex m_mutex;
  std::map<QString, Held> m_held;
};

}  // namespace vantu::app
