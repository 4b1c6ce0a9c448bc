// One recognised line as the recognition bridge hands it on: the text exactly as recognised, its
// box as fractions of the recognised image (origin top left, never clamped) and the recogniser's
// confidence when it gave one.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantu::ocr {

struct OcrBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

struct OcrLineOut {
  QString text;
  OcrBox box;
  std::optional<double> confidence;
};

// What a selected screen area gives: its recognised lines and the crop's size in pixels.
struct SelectionResult {
  std::vector<OcrLineOut> lines;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace vantu::ocr
