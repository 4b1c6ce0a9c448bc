// The PDF page-text stage: any sequence of text items (any positions, sizes, widths, texts,
// including NaN and infinities) gives lines whose boxes lie in 0..1 with ids 0.. and trimmed,
// non-empty texts.
#include <QString>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/text.h"
#include "core/documents/pdf_reader.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Copies the bytes because the offsets passed in need not be aligned for a double. Any bit pattern
// is accepted, which is how NaN and infinities arise.
double number(const std::uint8_t* at) {
  double value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void check_items(const std::uint8_t* data, std::size_t size) {
  using namespace vantu::documents;
  // With 8-byte doubles an item takes 35 bytes: byte 0 picks the text, the low bit of byte 1 sets
  // the flag, and the four numbers start at offset 3.
  constexpr std::size_t kItem = 4 * sizeof(double) + 3;
  std::vector<PdfTextItem> items;
  // A tail shorter than one item is ignored, so 80 bytes give two items.
  for (std::size_t at = 0; at + kItem <= size; at += kItem) {
    const std::uint8_t* p = data + at;
    static const char* const kTexts[] = {"", " ", "  ", "Hel", "lo", "\xEE\x80\x80", "a b"};
    items.push_back({QString::fromUtf8(kTexts[p[0] % 7]), number(p + 3), number(p + 11),
                     number(p + 19), number(p + 27), (p[1] & 1) != 0});
  }
  // The first byte also picks the first item's text: 3 gives width 0 and "Hel".
  const double width = size > 0 && data[0] % 3 == 0 ? 0 : 600;
  const auto lines = pageTextLines(items, width, 800);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& box = lines[i].box;
    for (double v : {box.x, box.y, box.w, box.h}) {
      vantu::fuzz::require(std::isfinite(v) && v >= 0 && v <= 1, "boxes lie in 0..1");
    }
    vantu::fuzz::require(lines[i].id == std::int64_t(i), "ids are positions");
    vantu::fuzz::require(
        lines[i].text == vantu::text::trimmed(lines[i].text) && !lines[i].text.isEmpty(),
        "texts are trimmed and not empty");
  }
  // The result is ignored; the call only has to return normally.
  hasReadableText(lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_items(data, size);
  return 0;
}
