#include "core/documents/pdf_reader.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/base/errors.h"
#include "core/base/scratch_file.h"
#include "core/base/text.h"
#include "core/documents/document_error.h"
#include "core/documents/reading_budget.h"
#include "core/ocr/line_filter.h"

namespace vantu::documents {
namespace {

// poppler keeps what it learnt of every page it opened, some 4 KB each: a million tiny pages
// would take 4 GB and half a minute.
constexpr int kMaxPages = 100'000;
// The text of a page comes from running its drawing operations, whose stream may unpack to
// gigabytes of them. poppler asks whether to stop after every piece of text it shows and every
// ten other operations; a page, and the whole document, get so many asks at most (a dense page
// of text takes a few hundred; ten million take some ten seconds).
constexpr std::int64_t kMaxAsksPerPage = 1'000'000;
constexpr std::int64_t kMaxAsks = 10'000'000;
constexpr double kDrawingDpi = 200;
constexpr double kMaxImageSide = 4000;
constexpr double kGarbageLimit = 0.1;

// Draws the page at the recognition scale into a PNG file that lives only while it is recognised.
std::vector<ocr::OcrLineOut> recognisePage(PdfFile& file, int number, const PdfPageSize& size,
                                           ocr::Recogniser& recogniser) {
  // The scratch file is made empty, readable by the user alone; the drawing is written into it and
  // keeps that mode.
  const ScratchFile page_file(scratch_dir("documents"), "pdf-page-", ".png", {});
  switch (file.draw_page(number, recognition_scale(size.width, size.height), page_file.path())) {
    case PdfDrawing::Drawn:
      return ocr::lines_with_text(recogniser.recognise(page_file.path()));
    case PdfDrawing::NotDrawn:
      throw DocumentError("ocr_unavailable", kPageNotDrawnMessage);
    case PdfDrawing::NotSaved:
      break;
  }
  throw Error("The page image could not be made");
}

struct LineUnderConstruction {
  QString text;
  double left = 0;
  double right = 0;
  double top = 0;
  double baseline = 0;
  double size = 0;
};

double clamp_unit(double value) {
  if (!std::isfinite(value)) return 0;
  return std::clamp(value, 0.0, 1.0);
}

bool ends_with_space(const QString& text) { return !text.isEmpty() && text::is_space(text.back()); }

}  // namespace

std::vector<structure::InputLine> pageTextLines(const std::vector<PdfTextItem>& items,
                                                double page_width, double page_height) {
  std::vector<LineUnderConstruction> lines;
  bool end_of_line = false;
  for (const PdfTextItem& item : items) {
    if (item.str.isEmpty()) {
      if (item.hasEOL) end_of_line = true;
      continue;
    }
    const double s = item.size > 0 ? item.size : 1;
    if (text::trimmed(item.str).isEmpty()) {
      if (item.width > 1.5 * s || item.hasEOL) {
        end_of_line = true;
      } else if (!lines.empty() && !ends_with_space(lines.back().text)) {
        lines.back().text += ' ';
      }
      continue;
    }
    LineUnderConstruction* line = lines.empty() ? nullptr : &lines.back();
    const bool continues = line != nullptr && !end_of_line &&
                           std::abs(item.baseline - line->baseline) < 0.5 * s &&
                           item.x >= line->right - 0.6 * s && item.x - line->right < 0.8 * s;
    if (continues) {
      if (item.x - line->right > 0.15 * s && !ends_with_space(line->text) &&
          !text::is_space(item.str.front())) {
        line->text += ' ';
      }
      line->text += item.str;
      line->right = std::max(line->right, item.x + item.width);
      line->size = std::max(line->size, s);
    } else {
      lines.push_back({item.str, item.x, item.x + item.width, item.baseline - s, item.baseline, s});
    }
    end_of_line = item.hasEOL;
  }
  std::vector<structure::InputLine> result;
  for (const auto& line : lines) {
    const QString text = text::trimmed(line.text);
    if (text.isEmpty()) continue;
    result.push_back(
        {std::int64_t(result.size()),
         text,
         {clamp_unit(line.left / page_width), clamp_unit(line.top / page_height),
          clamp_unit((line.right - line.left) / page_width), clamp_unit(line.size / page_height)},
         std::nullopt});
  }
  return result;
}

double garbageShare(const QString& text) {
  qsizetype total = 0;
  qsizetype garbage = 0;
  // Code points read in place (a lone surrogate counts as U+FFFD): a page's text is not copied out
  // to count them.
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    char32_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    } else if (QChar::isSurrogate(c)) {
      c = QChar::ReplacementCharacter;
    }
    if (c <= 0xFFFF && text::is_space(QChar(char16_t(c)))) continue;
    ++total;
    if (c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF) || c < 0x20) ++garbage;
  }
  return total == 0 ? 1 : double(garbage) / double(total);
}

bool hasReadableText(const std::vector<structure::InputLine>& lines) {
  bool letter_or_number = false;
  QString joined;
  for (const auto& line : lines) {
    joined += line.text;
    if (!letter_or_number) {
      letter_or_number = std::any_of(line.text.begin(), line.text.end(),
                                     [](QChar c) { return c.isLetterOrNumber(); });
    }
  }
  return letter_or_number && garbageShare(joined) < kGarbageLimit;
}

double recognition_scale(double page_width, double page_height) {
  return std::min(kDrawingDpi / 72, kMaxImageSide / std::max(page_width, page_height));
}

PdfResult readPdf(const QByteArray& bytes, const PdfOptions& options) {
  const std::unique_ptr<PdfFile> file = open_pdf(bytes);
  if (!file) throw DocumentError("damaged", "This PDF could not be opened. It may be damaged.");
  if (file->locked()) throw DocumentError("encrypted", kEncryptedMessage);

  PdfResult result;
  const int count = file->page_count();
  if (count > kMaxPages) throw too_much_to_read_error();
  ReadingBudget budget(options.signal);
  std::int64_t asks = 0;
  for (int number = 1; number <= count; ++number) {
    budget.add_line(0);  // the page; looks at the stop as well
    DocumentPage page{QString("Page %1").arg(number), {}};
    if (const std::optional<PdfPageSize> size = file->page_size(number)) {
      const std::int64_t page_start = asks;
      bool too_much = false;
      const std::function<bool()> stop = [&] {
        too_much = ++asks - page_start > kMaxAsksPerPage || asks > kMaxAsks;
        return too_much || options.signal.stop_requested();
      };
      std::vector<PdfTextItem> items = file->page_items(number, stop);
      budget.check_stop();
      if (too_much) throw too_much_to_read_error();
      auto lines = pageTextLines(items, size->width, size->height);
      QString source = "text";
      // A page with no readable text that paints anything is taken for an image of text.
      if (!hasReadableText(lines)) {
        if (!lines.empty() || file->page_paints(number)) {
          if (!options.recogniser) {
            throw DocumentError(
                "ocr_unavailable",
                QString("Page %1 is an image of text, and text recognition is not available here.")
                    .arg(number));
          }
          lines.clear();
          for (auto& line : recognisePage(*file, number, *size, *options.recogniser)) {
            lines.push_back({0, std::move(line.text), line.box, line.confidence});
          }
          source = "ocr";
          ++result.ocrPages;
        } else {
          lines.clear();
        }
      }
      for (std::size_t i = 0; i < lines.size(); ++i) {
        budget.add_line(lines[i].text.size());
        lines[i].id = std::int64_t(i);
      }
      if (!lines.empty()) page.segments.push_back(lines_segment(std::move(lines), source));
    }
    if (options.onPage) options.onPage(number, count, result.ocrPages);
    result.pages.push_back(std::move(page));
  }
  const bool any = std::any_of(result.pages.begin(), result.pages.end(),
                               [](const DocumentPage& p) { return !p.segments.empty(); });
  if (!any) throw DocumentError("no_text", kNoTextInPdfMessage);
  return result;
}

}  // namespace vantu::documents
