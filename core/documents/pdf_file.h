// The operations the PDF reader needs of a PDF library, on one opened file: its pages' sizes, their
// text items with positions and sizes, whether a page paints anything, and drawing a page at a
// scale. poppler does them, from a module of its own (vantu-pdf.so beside the executable) loaded
// the first time a PDF is opened: poppler brings some thirty libraries (fonts, images, colour,
// signatures) whose loading every other command of vantu-cli would pay for at start.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantu::documents {

// One text item of a page in drawing units (y growing downward): its text, where its baseline
// starts, its advance width and font size, and whether a line ends after it.
struct PdfTextItem {
  QString str;
  double x = 0;
  double baseline = 0;
  double width = 0;
  double size = 0;
  bool hasEOL = false;
};

struct PdfPageSize {
  double width = 0;
  double height = 0;
};

enum class PdfDrawing { Drawn, NotDrawn, NotSaved };

// Pages are numbered from 1. Not thread-safe; one file serves one reading.
class PdfFile {
 public:
  virtual ~PdfFile() = default;

  // Whether the file needs a password to be read.
  virtual bool locked() const = 0;
  virtual int page_count() const = 0;
  // The page's size in drawing units; none when the page cannot be made.
  virtual std::optional<PdfPageSize> page_size(int number) = 0;
  // The page's text items in reading order. `stop` is asked every few drawing operations of the
  // page; once it answers true the page is left, with the items found so far.
  virtual std::vector<PdfTextItem> page_items(int number, const std::function<bool()>& stop) = 0;
  // Whether anything at all is painted on the page.
  virtual bool page_paints(int number) = 0;
  // Draws the page in gray at `scale` pixels per drawing unit into the PNG file at `png_path`.
  virtual PdfDrawing draw_page(int number, double scale, const QString& png_path) = 0;
};

// Opens the PDF in `bytes`, which must outlive the file; none when it cannot be opened. Loads the
// module on first use. Throws Error "The PDF reader could not be loaded: …" when the module is
// missing or broken. Thread-safe.
std::unique_ptr<PdfFile> open_pdf(const QByteArray& bytes);

// What the module exports: the file opened from its bytes, or null.
inline constexpr char kPdfModuleFile[] = "vantu-pdf.so";
inline constexpr char kOpenPdfEntry[] = "vantu_open_pdf";
using OpenPdf = PdfFile* (*)(const char* data, qsizetype size);

}  // namespace vantu::documents
