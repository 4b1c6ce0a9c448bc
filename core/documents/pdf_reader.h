// PDF pages turned into recognised lines: pages with a text layer are read from their words,
// pages that are pictures of text are drawn and sent through text recognition, blank pages give
// nothing. Built on the PDF library of pdf_file.h; the file is released however reading ends.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <stop_token>
#include <vector>

#include "core/documents/document.h"
#include "core/documents/pdf_file.h"
#include "core/ocr/ocr_line.h"
#include "core/ocr/recogniser.h"

namespace vantu::documents {

struct PdfOptions {
  // Reads a drawn page, given as the path of its PNG image; none: a page that is an image of text
  // ends the reading with "ocr_unavailable".
  ocr::Recogniser* recogniser = nullptr;
  std::stop_token signal;
  // After each page: its number, the page count and the recognised pages so far.
  std::function<void(int page, int count, int ocr_pages)> onPage;
};

struct PdfResult {
  DocumentPages pages;
  int ocrPages = 0;
};

// Reads every page in order, looking at the stop token before each. Throws DocumentError:
// "encrypted", "damaged" ("This PDF could not be opened. It may be damaged."), "ocr_unavailable",
// "no_text" ("No text was found in this PDF."), "too_large" (more than 100,000 pages, or past the
// reading limits); StoppedError on a stop; a failure of the recogniser passes through. Of a
// recognised page only the lines with text are kept. Blocks; the page image of a recognised page
// exists only while the recogniser runs.
PdfResult readPdf(const QByteArray& bytes, const PdfOptions& options);

// The page's lines from its text items in their order: touching items join, gaps above 0.15
// font sizes add a space, a baseline jump of half a font size, a wide whitespace item or an
// end-of-line start a new line. Boxes are fractions of the page, clamped to 0..1.
std::vector<structure::InputLine> pageTextLines(const std::vector<PdfTextItem>& items,
                                                double page_width, double page_height);

// The share of code points (whitespace removed) that are U+FFFD, private-use U+E000..U+F8FF or
// controls; 1 for a text without any.
double garbageShare(const QString& text);

// Some line holds a letter or number and the joined text's garbage share is below 0.1.
bool hasReadableText(const std::vector<structure::InputLine>& lines);

// The pixel size a page of width x height drawing units is drawn at for recognition:
// 200 dots per inch, reduced so that the longer side is at most 4000 pixels.
double recognition_scale(double page_width, double page_height);

}  // namespace vantu::documents
