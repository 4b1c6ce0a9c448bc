// The module vantu-pdf.so: PdfFile on poppler. It uses nothing of vantu_core, so the module holds
// no second copy of it.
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

#include <QFile>
#include <algorithm>
#include <memory>
#include <mutex>

#include "core/documents/pdf_file.h"

namespace vantu::documents {
namespace {

// The thumbnail that tells an image page from a blank one is at most this many pixels a side.
constexpr double kInkProbeSide = 200;

// poppler reports recoverable problems of a file on standard error; the system logs nothing.
void quiet_poppler() {
  static std::once_flag once;
  std::call_once(
      once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

// The word's characters, code points as poppler gives them, in UTF-16 written straight into the
// string (a page has hundreds of words, a long PDF hundreds of thousands). As Qt's own UTF-32
// decoding, a byte-order mark opening the word is dropped; a value beyond Unicode, which Qt turns
// into stray surrogates, becomes U+FFFD.
QString word_text(const TextWord& word) {
  const int length = word.getLength();
  QString text(2 * qsizetype(length), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  qsizetype used = 0;
  for (int c = 0; c < length; ++c) {
    const char32_t code = *word.getChar(c);
    if (c == 0 && code == 0xFEFF) continue;
    if (QChar::requiresSurrogates(code)) {
      out[used++] = QChar::highSurrogate(code);
      out[used++] = QChar::lowSurrogate(code);
    } else {
      out[used++] = code < 0x110000 ? char16_t(code) : char16_t(QChar::ReplacementCharacter);
    }
  }
  text.truncate(used);
  return text;
}

class PopplerPdfFile final : public PdfFile {
 public:
  // The text comes from poppler's core over the same bytes. The C++ document stays open
  // meanwhile: it holds poppler's global settings that the core needs.
  PopplerPdfFile(std::unique_ptr<poppler::document> document, const char* data, qsizetype size)
      : m_document(std::move(document)),
        m_text_document(new MemStream(data, 0, Goffset(size), Object(objNull))) {}

  bool opened() const { return m_text_document.isOk(); }

  bool locked() const override { return m_document->is_locked(); }
  int page_count() const override { return m_document->pages(); }

  std::optional<PdfPageSize> page_size(int number) override {
    const std::unique_ptr<poppler::page> page(m_document->create_page(number - 1));
    if (!page) return std::nullopt;
    const poppler::rectf rect = page->page_rect();
    return PdfPageSize{rect.width(), rect.height()};
  }

  // The page's words from poppler's own text extractor (the one pdftotext uses). The C++ front
  // end gives the same words but converts each through iconv and copies the cross-reference table
  // for every page, which made reading several times slower. A space poppler saw after a word
  // becomes a whitespace item reaching to the next word, so a wide one still splits columns. A
  // word's size is the height of its box.
  std::vector<PdfTextItem> page_items(int number, const std::function<bool()>& stop) override {
    const auto ask = [](void* data) {
      return (*static_cast<const std::function<bool()>*>(data))();
    };
    m_text_document.displayPage(&m_text_device, number, 72, 72, 0, false, false, false, ask,
                                const_cast<std::function<bool()>*>(&stop));
    const std::unique_ptr<TextWordList> words = m_text_device.makeWordList();
    std::vector<PdfTextItem> items;
    if (!words) return items;
    const int count = words->getLength();
    items.reserve(std::size_t(count) * 2);
    // Every whitespace item shares one string.
    static const QString space(QLatin1Char(' '));
    for (int i = 0; i < count; ++i) {
      const TextWord* word = words->get(i);
      double left = 0, top = 0, right = 0, bottom = 0;
      word->getBBox(&left, &top, &right, &bottom);
      const double size = bottom - top;
      items.push_back({word_text(*word), left, bottom, right - left, size, false});
      if (word->hasSpaceAfter()) {
        double next_left = right;
        if (i + 1 < count) {
          double unused = 0;
          words->get(i + 1)->getBBox(&next_left, &unused, &unused, &unused);
        }
        items.push_back({space, right, bottom, std::max(0.0, next_left - right), size, false});
      }
    }
    return items;
  }

  // poppler has no list of a page's drawing operations, so a small drawing of the page is looked
  // at instead.
  bool page_paints(int number) override {
    const std::unique_ptr<poppler::page> page(m_document->create_page(number - 1));
    if (!page) return false;
    const poppler::rectf rect = page->page_rect();
    const double longer = std::max(rect.width(), rect.height());
    if (!(longer > 0)) return false;
    const double scale = std::min(1.0, kInkProbeSide / longer);
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    const poppler::image image = renderer.render_page(page.get(), 72 * scale, 72 * scale);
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

  PdfDrawing draw_page(int number, double scale, const QString& png_path) override {
    const std::unique_ptr<poppler::page> page(m_document->create_page(number - 1));
    if (!page) return PdfDrawing::NotDrawn;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_gray8);
    const poppler::image image = renderer.render_page(page.get(), 72 * scale, 72 * scale);
    if (!image.is_valid()) return PdfDrawing::NotDrawn;
    return image.save(QFile::encodeName(png_path).toStdString(), "png") ? PdfDrawing::Drawn
                                                                        : PdfDrawing::NotSaved;
  }

 private:
  std::unique_ptr<poppler::document> m_document;
  PDFDoc m_text_document;
  // One text device serves every page; each page starts it afresh.
  TextOutputDev m_text_device{nullptr, false, 0, false, false};
};

}  // namespace
}  // namespace vantu::documents

extern "C" __attribute__((visibility("default"))) vantu::documents::PdfFile* vantu_open_pdf(
    const char* data, qsizetype size) {
  using namespace vantu::documents;
  quiet_poppler();
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(data, int(size)));
  if (!document) return nullptr;
  auto file = std::make_unique<PopplerPdfFile>(std::move(document), data, size);
  // A locked file is opened all the same, so the reader can say why it cannot be read.
  if (!file->locked() && !file->opened()) return nullptr;
  return file.release();
}
