// The first image of a file, in its stored pixel order whatever its orientation tag says.
#include "tools/ocr/decode.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

namespace vantu_ocr {
namespace {

// A 3 x 2 grey TIFF holding 10 20 30 / 40 50 60, with the given orientation tag.
std::string tiff(int orientation, bool big_endian) {
  std::string bytes;
  auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (big_endian ? size - 1 - i : i);
      bytes += char((value >> shift) & 0xff);
    }
  };
  // Entries are in ascending tag order, as TIFF requires. The 0 for tag 273 is a placeholder,
  // replaced below by the pixel offset; 279 holds the 3 x 2 = 6 pixel bytes.
  const std::vector<std::array<std::uint32_t, 2>> entries = {
      {256, 3}, {257, 2}, {258, 8}, {259, 1}, {262, 1}, {273, 0}, {274, std::uint32_t(orientation)},
      {277, 1}, {278, 2}, {279, 6}};
  bytes += big_endian ? "MM" : "II";
  put(42, 2);
  put(8, 4);
  put(entries.size(), 2);
  // Header, entry count, ten entries and the closing offset come first: 8 + 2 + 120 + 4 = 134.
  // Adding an entry moves the pixels along.
  const std::uint32_t data_offset = 8 + 2 + 12 * entries.size() + 4;
  for (const auto& [tag, value] : entries) {
    const bool is_long = tag == 273 || tag == 279;
    put(tag, 2);
    put(is_long ? 4 : 3, 2);
    put(1, 4);
    if (is_long) {
      put(tag == 273 ? data_offset : value, 4);
    } else {
      // Short values go first and padding after; written as one four-byte number, a big-endian
      // value would land in the wrong half.
      put(value, 2);
      put(0, 2);
    }
  }
  // A zero offset to the next directory ends the chain, so the file holds one image.
  put(0, 4);
  for (char level : {10, 20, 30, 40, 50, 60}) bytes += level;
  return bytes;
}

// Comparing nested rows checks the size too: an image left on its side would have three rows of
// two.
std::vector<std::vector<int>> pixels(PIX* pix) {
  std::vector<std::vector<int>> rows(pixGetHeight(pix));
  for (int y = 0; y < pixGetHeight(pix); ++y) {
    for (int x = 0; x < pixGetWidth(pix); ++x) {
      l_uint32 value = 0;
      pixGetPixel(pix, x, y, &value);
      rows[y].push_back(int(value));
    }
  }
  return rows;
}

// Six different levels in a non-square raster make any wrong turn or mirror visible.
TEST(Decode, KeepsTheStoredPixelOrderOfEveryOrientation) {
  const std::vector<std::vector<int>> stored = {{10, 20, 30}, {40, 50, 60}};
  QTemporaryDir dir;
  for (const bool big_endian : {false, true}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      const std::string path = dir.filePath("image.tif").toStdString();
      // The temporary stream is closed at the end of this statement, so the file is complete
      // before it is decoded.
      std::ofstream(path, std::ios::binary) << tiff(orientation, big_endian);
      const PixPtr pix = decode_first_image(path);
      ASSERT_NE(pix, nullptr);
      EXPECT_EQ(pixels(pix.get()), stored) << orientation << (big_endian ? " MM" : " II");
    }
  }
  EXPECT_EQ(decode_first_image(dir.filePath("missing.png").toStdString()), nullptr);
}

}  // namespace
}  // namespace vantu_ocr
