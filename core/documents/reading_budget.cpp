/*
 * Enforces the limits of one reading, checking room before counting so that a refused line leaves
 * the counts as they were.
 */
#include "core/documents/reading_budget.h"

namespace vantu::documents {

DocumentError too_much_to_read_error() { return DocumentError("too_large", kTooMuchToReadMessage); }

void ReadingBudget::add_line(qsizetype characters) {
  check_room(1, characters);
  ++m_lines;
  m_characters += characters;
  check_stop();
}

void ReadingBudget::check_room(std::int64_t lines, std::int64_t characters) const {
  // Comparing with the room left, not with a sum, keeps huge arguments from overflowing.
  if (lines > kMaxReadLines - m_lines || characters > kMaxReadCharacters - m_characters) {
    throw too_much_to_read_error();
  }
}

}  // namespace vantu::documents
