// The work one reading may do. The intake limits bound a file's bytes; these bound what the bytes
// unfold into (lines, text, pages, parsed structure), so that any file within the intake limits
// reads in bounded time and memory: a few kilobytes that list one slide ten thousand times, or
// megabytes of one-letter list items, stop at the limit instead of filling the memory. A reading
// also looks at its stop token as it goes, so every long reading can be stopped.
#pragma once

#include <QtGlobal>
#include <cstdint>
#include <stop_token>

#include "core/documents/document_error.h"

namespace vantu::documents {

// Lines of blocks and of line segments together, each page counting as one more; and the
// characters of their text. A document at both limits (some ten thousand pages) is read, saved
// and listed again in well under 1.5 GB.
inline constexpr std::int64_t kMaxReadLines = 500'000;
inline constexpr std::int64_t kMaxReadCharacters = 16'000'000;

inline constexpr char kTooMuchToReadMessage[] =
    "This document holds more than can be read at once. Split it into smaller files and drop "
    "them one at a time.";

// DocumentError "too_large" with kTooMuchToReadMessage.
DocumentError too_much_to_read_error();

// Counts what one reading makes. Not thread-safe; one per reading.
class ReadingBudget {
 public:
  explicit ReadingBudget(std::stop_token stop = {}) : m_stop(std::move(stop)) {}

  // Counts one line (or page) of `characters`. Throws too_much_to_read_error past a limit and
  // StoppedError once a stop was asked for.
  void add_line(qsizetype characters);
  // Throws too_much_to_read_error when `lines` more lines or `characters` more characters than
  // counted so far would pass a limit: for what a reader gathers before it makes lines of it.
  void check_room(std::int64_t lines, std::int64_t characters) const;
  // Throws StoppedError when a stop was asked for.
  void check_stop() const {
    if (m_stop.stop_requested()) throw StoppedError();
  }
  const std::stop_token& stop() const { return m_stop; }

 private:
  std::stop_token m_stop;
  std::int64_t m_lines = 0;
  std::int64_t m_characters = 0;
};

}  // namespace vantu::documents
