// The long jobs the pages have started (structuring, the model download, cleaning, document
// reading), each with its own stop token, so that a page can stop one job without touching the
// others.
//
// Job ids: a job's id is the number the page's bridge gave the call that started it. The page
// picks it, before the call leaves, so it can stop the job at any time, also before the answer
// arrives (ui/bridge: `startJob` gives the id and the promised answer). Ids are only unique within
// one page, so a job is keyed by the calling page (its window's label, made unique to the window
// by its bridge) and its id, and a page reaches only its own jobs. The "window" below is that page.
//
// Kinds: a command may give its jobs a kind; a window then runs at most one job of that kind, and
// starting another asks the first to stop (it still answers its own call, with its stop message).
//
// Everything here runs on the GUI thread; the stop tokens it hands out may be read anywhere.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <stop_token>
#include <string>
#include <utility>

namespace vantu::app {

class JobRegistry {
 public:
  // One registered job as its start handed it out.
  struct Started {
    std::uint64_t serial = 0;  // tells this start apart from a later job with the same key
    std::stop_token stop;
  };

  // Registers job `id` of window `label` and asks the window's running job of the same kind (a
  // non-empty `kind`) to stop. Throws Error "job <id> is already running in this window" when the
  // window runs a job with that id, and registers nothing then.
  Started start(const QString& label, std::int64_t id, const std::string& kind);

  // Forgets the job once it has ended; a later job that took over its key stays.
  void finish(const QString& label, std::int64_t id, std::uint64_t serial);

  // Asks the window's job `id` to stop. False when that window runs no such job (it may have
  // ended already): nothing happens then.
  bool cancel(const QString& label, std::int64_t id);

  // Asks every job of a window to stop and forgets them: the page that would take their answers
  // and progress is gone, and a new page in a window of the same label starts its ids afresh.
  void abandon(const QString& label);

  // Asks every job to stop; for an orderly exit.
  void stop_all();

 private:
  struct Entry {
    std::uint64_t serial;
    std::string kind;
    std::stop_source stop;
  };
  using Key = std::pair<QString, std::int64_t>;

  std::map<Key, Entry> m_jobs;
  std::uint64_t m_next_serial = 1;
};

}  // namespace vantu::app
