// The few UTF-8 measures the line logic needs: the engine hands out UTF-8 text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantu_ocr::utf8 {

// The number of code points (every byte that does not continue a sequence).
inline std::size_t length(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace vantu_ocr::utf8
