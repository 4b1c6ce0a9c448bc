// The values the detection stage hides, each with its kind, and the stand-ins they get. The
// stand-ins are chosen once for the whole capture, so one value gets one stand-in everywhere:
// person stand-ins for names (a surname alone shares the stand-in of the full name), labelled
// blanks numbered per kind for everything else. A value is one value in every letter case: its
// other spellings get its stand-in too. Pure; not shared between threads.
#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "core/cleaners/patterns.h"
#include "core/cleaners/stand_ins.h"

namespace vantu::cleaners {

class FoundSet {
 public:
  // Adds the trimmed value unless it is shorter than 2 characters, a stand-in, or already present
  // in any letter case (the first spelling and kind stay).
  void add(const QString& value, const QString& kind);
  std::size_t size() const { return m_items.size(); }

  // Values and their stand-ins, grouped by kind. With a text, only the values that occur in it
  // (a value seen only inside a longer found value does not occur).
  Mapping map(const std::optional<QString>& text = std::nullopt) const;
  // Per kind, in mapping order, the number of distinct stand-ins that the text's mapping uses.
  std::vector<std::pair<QString, int>> counts(const QString& text) const;
  // The same for a mapping already made by map(text).
  std::vector<std::pair<QString, int>> counts_of(const Mapping& mapping) const;
  // replaceFound in any letter case with the mapping of every value.
  QString apply(const QString& text) const;

 private:
  std::vector<Detail> m_items;
};

}  // namespace vantu::cleaners
