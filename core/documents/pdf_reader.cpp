#include "core/documents/pdf_reader.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

// poppler's core text extractor; its word list is only declared with this defined.
#define TEXTOUT_WORD_LIST
#include <PDFDoc.h>
#include <Stream.h>
#include <TextOutputDev.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

#include "core/base/errors.h"
#include "core/base/scratch_file.h"
#include "core/base/text.h"
#include "core/documents/document_error.h"

namespace vantu::documents {
namespace {

constexpr double kDrawingDpi = 200;
constexpr double kMaxImageSide = 4000;
constexpr double kGarbageLimit = 0.1;
// The thumbnail that tells an image page from a blank one is at most this many pixels a side.
constexpr double kInkProbeSide = 200;

// poppler reports recoverable problems of a file on standard error; the system logs nothing.
void quiet_poppler() {
  static std::once_flag once;
  std::call_once(
      once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

// The page's words as text items in poppler's reading order, from poppler's own text extractor
// (the one pdftotext uses). The C++ front end gives the same words but converts each through
// iconv and copies the cross-reference table for every page, which made reading several times
// slower. A space poppler saw after a word becomes a whitespace item reaching to the next word,
// so a wide one still splits columns. A word's size is the height of its box.
std::vector<PdfTextItem> page_items(PDFDoc& document, TextOutputDev& device, int number) {
  document.displayPage(&device, number, 72, 72, 0, false, false, false);
  const std::unique_ptr<TextWordList> words = device.makeWordList();
  std::vector<PdfTextItem> items;
  if (!words) return items;
  const int count = words->getLength();
  items.reserve(std::size_t(count) * 2);
  std::vector<char32_t> chars;
  for (int i = 0; i < count; ++i) {
    const TextWord* word = words->get(i);
    chars.clear();
    for (int c = 0; c < word->getLength(); ++c) chars.push_back(*word->getChar(c));
    double left = 0, top = 0, right = 0, bottom = 0;
    word->getBBox(&left, &top, &right, &bottom);
    const double size = bottom - top;
    items.push_back({QString::fromUcs4(chars.data(), qsizetype(chars.size())), left, bottom,
                     right - left, size, false});
    if (word->hasSpaceAfter()) {
      double next_left = right;
      if (i + 1 < count) {
        double unused = 0;
        words->get(i + 1)->getBBox(&next_left, &unused, &unused, &unused);
      }
      items.push_back({" ", right, bottom, std::max(0.0, next_left - right), size, false});
    }
  }
  return items;
}

// Whether anything is painted on the page: poppler has no list of a page's drawing operations,
// so a small drawing of the page is looked at instead. A page with no readable text that paints
// anything is taken for an image of text.
bool page_paints(const poppler::page& page) {
  const poppler::rectf rect = page.page_rect();
  const double longer = std::max(rect.width(), rect.height());
  if (!(longer > 0)) return false;
  const double scale = std::min(1.0, kInkProbeSide / longer);
  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_gray8);
  const poppler::image image = renderer.render_page(&page, 72 * scale, 72 * scale);
  if (!image.is_valid()) return false;
  const char* data = image.const_data();
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(data + y * image.bytes_per_row());
    for (int x = 0; x < image.width(); ++x) {
      if (row[x] < 250) return true;
    }
  }
  return false;
}

// Draws the page at the recognition scale into a PNG file that lives only while `ocr` runs.
std::vector<ocr::OcrLineOut> recognisePage(const poppler::page& page, const PageOcr& ocr) {
  const poppler::rectf rect = page.page_rect();
  const double scale = recognition_scale(rect.width(), rect.height());
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_gray8);
  std::optional<poppler::image> image = renderer.render_page(&page, 72 * scale, 72 * scale);
  if (!image->is_valid()) throw DocumentError("ocr_unavailable", kPageNotDrawnMessage);

  // The scratch file is made empty, readable by the user alone; the drawing is written into it and
  // keeps that mode.
  const ScratchFile page_file(scratch_dir("documents"), "pdf-page-", ".png", {});
  if (!image->save(page_file.path().toStdString(), "png")) {
    throw Error("The page image could not be made");
  }
  image.reset();  // the pixels are in the file now
  return ocr(page_file.path());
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
  for (const char32_t c : text.toUcs4()) {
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
  quiet_poppler();
  // The document reads from the caller's bytes, which outlive it.
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.constData(), int(bytes.size())));
  if (!document) {
    throw DocumentError("damaged", "This PDF could not be opened. It may be damaged.");
  }
  if (document->is_locked()) throw DocumentError("encrypted", kEncryptedMessage);
  // The text comes from poppler's core over the same bytes. The C++ document above stays open
  // meanwhile: it holds poppler's global settings that the core needs.
  PDFDoc text_document(new MemStream(bytes.constData(), 0, bytes.size(), Object(objNull)));
  if (!text_document.isOk()) {
    throw DocumentError("damaged", "This PDF could not be opened. It may be damaged.");
  }
  // One text device serves every page; each page starts it afresh.
  TextOutputDev text_device(nullptr, false, 0, false, false);

  PdfResult result;
  const int count = document->pages();
  for (int number = 1; number <= count; ++number) {
    if (options.signal.stop_requested()) throw stopped_error();
    DocumentPage page{QString("Page %1").arg(number), {}};
    std::unique_ptr<poppler::page> pdf_page(document->create_page(number - 1));
    if (pdf_page) {
      const poppler::rectf rect = pdf_page->page_rect();
      auto lines = pageTextLines(page_items(text_document, text_device, number), rect.width(),
                                 rect.height());
      QString source = "text";
      if (!hasReadableText(lines)) {
        if (!lines.empty() || page_paints(*pdf_page)) {
          if (!options.ocr) {
            throw DocumentError(
                "ocr_unavailable",
                QString("Page %1 is an image of text, and text recognition is not available here.")
                    .arg(number));
          }
          lines.clear();
          for (auto& line : recognisePage(*pdf_page, options.ocr)) {
            lines.push_back({0, std::move(line.text), line.box, line.confidence});
          }
          source = "ocr";
          ++result.ocrPages;
        } else {
          lines.clear();
        }
      }
      for (std::size_t i = 0; i < lines.size(); ++i) lines[i].id = std::int64_t(i);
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
