/*
 * Reads the first image with Leptonica, then reads the orientation tag from the file itself and
 * applies the inverse of the turn Leptonica made for it. Files without a usable tag count as
 * orientation 1, which passes the image through unchanged.
 */
#include "tools/ocr/decode.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace vantu_ocr {
namespace {

constexpr std::uint16_t kOrientationTag = 274;

// The orientation tag (1..8) of the first image of a classic TIFF file; 1 (as stored) for any
// other file or when the tag is absent.
int tiff_orientation(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<unsigned char, 8> header{};
  if (!file.read(reinterpret_cast<char*>(header.data()), header.size())) return 1;
  const bool little = header[0] == 'I' && header[1] == 'I';
  if (!little && !(header[0] == 'M' && header[1] == 'M')) return 1;
  auto number = [little](const unsigned char* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
      // The first byte is the lowest in little-endian files and the highest in big-endian ones: 12
      // 01 and 01 12 (hex) both give 274.
      const int shift = 8 * (little ? i : size - 1 - i);
      value |= std::uint32_t(bytes[i]) << shift;
    }
    return value;
  };
  // BigTIFF has 43 here and a different directory layout, so it is left at 1.
  if (number(header.data() + 2, 2) != 42) return 1;
  file.seekg(number(header.data() + 4, 4));
  unsigned char count_bytes[2];
  if (!file.read(reinterpret_cast<char*>(count_bytes), 2)) return 1;
  for (std::uint32_t i = number(count_bytes, 2); i > 0; --i) {
    unsigned char entry[12];
    if (!file.read(reinterpret_cast<char*>(entry), sizeof entry)) return 1;
    if (number(entry, 2) != kOrientationTag) continue;
    // A 16-bit value sits in the first two bytes of the four-byte value field in either byte
    // order.
    const std::uint32_t value = number(entry + 8, 2);
    return value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

// Brings an image that Leptonica turned by TIFF orientation back to its stored raster.
PixPtr as_stored(PixPtr pix, int orientation) {
  PIX* p = pix.get();
  switch (orientation) {
    case 2:
      return PixPtr(pixFlipLR(nullptr, p));
    case 3:
      return PixPtr(pixRotate180(nullptr, p));
    case 4:
      return PixPtr(pixFlipTB(nullptr, p));
    // Orientation 5 is a transpose, its own inverse, built from a clockwise quarter turn and a
    // mirror: 10 20 30 / 40 50 60 becomes 10 40 / 20 50 / 30 60.
    case 5: {
      const PixPtr turned(pixRotate90(p, 1));
      return turned ? PixPtr(pixFlipLR(nullptr, turned.get())) : nullptr;
    }
    // Only 6 and 8 are plain quarter turns, so each needs the opposite direction to undo it; the
    // flips, the half turn and both transposes undo themselves.
    case 6:
      return PixPtr(pixRotate90(p, -1));
    case 7: {
      const PixPtr turned(pixRotate90(p, 1));
      return turned ? PixPtr(pixFlipTB(nullptr, turned.get())) : nullptr;
    }
    case 8:
      return PixPtr(pixRotate90(p, 1));
    default:
      return pix;
  }
}

}  // namespace

PixPtr decode_first_image(const std::string& path) {
  PixPtr pix(pixRead(path.c_str()));
  if (!pix) return pix;
  return as_stored(std::move(pix), tiff_orientation(path));
}

}  // namespace vantu_ocr
