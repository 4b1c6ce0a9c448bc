// One recognised line as the recognition bridge hands it on: the text exactly as recognised, its
// box as fractions of the recognised image (origin top left, never clamped) and the recogniser's
// confidence when it gave one.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/base/json.h"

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

// The form that crosses the command surface: {"text":…,"box":{"x":…,"y":…,"w":…,"h":…},
// "confidence":…} with the keys in that order; an absent or non-finite confidence and any
// non-finite box value are null.
json::Json to_json(const OcrLineOut& line);
// An array of line objects in list order.
json::Json to_json(const std::vector<OcrLineOut>& lines);
// {"lines":[…],"width":…,"height":…}.
json::Json to_json(const SelectionResult& result);

}  // namespace vantu::ocr
