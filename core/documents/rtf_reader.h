// RTF read by a small parser of our own: outline-level headings, lists and tables become blocks;
// body paragraphs become lines for the layout model, their boldness and font size turned into
// line height so the model can spot headings RTF does not mark. The parser is one pass with an
// explicit group stack (no recursion) and treats every length in the file as untrusted.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/documents/document.h"
#include "core/documents/reading_budget.h"

namespace vantu::documents {

struct RtfParagraph {
  QString text;   // line feeds for manual breaks, tabs for tabs
  int size = 24;  // half-points
  double boldShare = 0;
  std::optional<int> outline;
  bool list = false;
  QString listMarker;
  int indent = 0;  // steps of 360 twips
};

struct RtfRecord {
  std::optional<RtfParagraph> paragraph;  // a paragraph record, or else
  std::vector<QStringList> rows;          // a table record
};

// The text must be the file's bytes decoded as Windows-1252, one character per byte. A NUL
// character (an escaped zero byte, \u0) is no text and is left out. Throws DocumentError
// "damaged" when it does not begin with "{\rtf", and as ReadingBudget::add_line for each record
// and cell.
std::vector<RtfRecord> parseRtf(const QString& text, ReadingBudget& budget);

// One page "Document" whose segments keep headings, lists and tables as blocks in their place
// between runs of body lines. Throws DocumentError: "damaged" as parseRtf, "no_text" ("This file
// has no text in it."), "too_large" past the reading limits; StoppedError when the stop token
// asks, looked at throughout.
DocumentPages readRtf(const QString& text, std::stop_token stop = {});

}  // namespace vantu::documents
