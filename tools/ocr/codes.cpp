/*
 * Finds codes in a grey image and wipes them from it. read_codes copies the pixels into plain
 * rows, lets ZXing decode them and returns each text with its bounding box. clear_codes widens
 * those boxes by nearby dark shapes and paints them white in the same image. Reading has to come
 * first, because clearing changes the pixels it decodes.
 */
#include "tools/ocr/codes.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstdint>

namespace vantu_ocr {

std::vector<Code> read_codes(PIX* gray) {
  std::vector<Code> codes;
  const l_int32 width = pixGetWidth(gray);
  const l_int32 height = pixGetHeight(gray);
  // The copy below reads one byte per pixel, so any other depth gives an empty list, as does a
  // side under 16 pixels.
  if (pixGetDepth(gray) != 8 || width < 16 || height < 16) return codes;
  // Leptonica packs bytes into 32-bit words; the decoder wants plain rows of bytes.
  std::vector<std::uint8_t> bytes(std::size_t(width) * height);
  const l_int32 wpl = pixGetWpl(gray);
  for (l_int32 y = 0; y < height; ++y) {
    const l_uint32* row = pixGetData(gray) + y * wpl;
    for (l_int32 x = 0; x < width; ++x) bytes[std::size_t(y) * width + x] = GET_DATA_BYTE(row, x);
  }
  // Screen codes stand upright and are drawn sharp, so the decoder's rotated and harder passes
  // only cost time.
  const auto hints = ZXing::DecodeHints().setTryHarder(false).setTryRotate(false);
  const ZXing::ImageView image(bytes.data(), width, height, ZXing::ImageFormat::Lum);
  for (const auto& result : ZXing::ReadBarcodes(image, hints)) {
    if (!result.isValid() || result.text().empty()) continue;
    // The box starts inside out, so the first corner sets all four sides.
    int left = width, top = height, right = 0, bottom = 0;
    for (const auto& point : result.position()) {
      left = std::min(left, point.x);
      top = std::min(top, point.y);
      right = std::max(right, point.x);
      bottom = std::max(bottom, point.y);
    }
    // Corners are pixels inside the code, hence the + 1: from 10 to 29 is a width of 20.
    codes.push_back({result.text(), {left, top, right - left + 1, bottom - top + 1}});
  }
  std::stable_sort(codes.begin(), codes.end(),
                   [](const Code& a, const Code& b) { return a.rect.y < b.rect.y; });
  return codes;
}

void clear_codes(PIX* gray, const std::vector<Code>& codes) {
  if (codes.empty()) return;
  PixPtr binary(pixThresholdToBinary(gray, 128));
  // If no shapes can be had, the decoded boxes alone are cleared.
  BOXA* shapes = binary ? pixConnCompBB(binary.get(), 8) : nullptr;
  for (const auto& code : codes) {
    int left = code.rect.x, top = code.rect.y;
    int right = left + code.rect.w, bottom = top + code.rect.h;
    for (l_int32 i = 0; shapes && i < boxaGetCount(shapes); ++i) {
      l_int32 x, y, w, h;
      boxaGetBoxGeometry(shapes, i, &x, &y, &w, &h);
      // Compared with the decoded box, not the grown one, so shapes cannot pull in further shapes
      // in a chain.
      const bool touches = x < code.rect.x + code.rect.w && x + w > code.rect.x &&
                           y < code.rect.y + code.rect.h && y + h > code.rect.y;
      // Bars and modules lie near the code; a dark ground around it is no part of it.
      const int reach = std::max(code.rect.w, code.rect.h) / 2;
      const bool near = x >= code.rect.x - reach && y >= code.rect.y - reach &&
                        x + w <= code.rect.x + code.rect.w + reach &&
                        y + h <= code.rect.y + code.rect.h + reach;
      if (!touches || !near) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + w);
      bottom = std::max(bottom, y + h);
    }
    BOX* area = boxCreate(left, top, right - left, bottom - top);
    pixSetInRect(gray, area);
    boxDestroy(&area);
  }
  if (shapes) boxaDestroy(&shapes);
}

}  // namespace vantu_ocr
