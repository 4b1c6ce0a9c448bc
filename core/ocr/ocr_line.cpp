/*
 * Turns recognised lines into JSON, each larger form built from the smaller: a selection from its
 * list, a list from its lines.
 */
#include "core/ocr/ocr_line.h"

#include <cmath>

namespace vantu::ocr {
namespace {

// JSON has no way to write NaN or infinity, so these become an explicit null and the key stays in
// place.
json::Json number_or_null(double value) {
  return std::isfinite(value) ? json::Json(value) : json::Json(nullptr);
}

}  // namespace

json::Json to_json(const OcrLineOut& line) {
  json::Json box = json::Json::object();
  box["x"] = number_or_null(line.box.x);
  box["y"] = number_or_null(line.box.y);
  box["w"] = number_or_null(line.box.w);
  box["h"] = number_or_null(line.box.h);
  json::Json out = json::Json::object();
  out["text"] = line.text.toStdString();
  out["box"] = std::move(box);
  // An absent confidence and a non-finite one look the same to the reader.
  out["confidence"] = line.confidence ? number_or_null(*line.confidence) : json::Json(nullptr);
  return out;
}

json::Json to_json(const std::vector<OcrLineOut>& lines) {
  json::Json out = json::Json::array();
  for (const auto& line : lines) out.push_back(to_json(line));
  return out;
}

json::Json to_json(const SelectionResult& result) {
  json::Json out = json::Json::object();
  out["lines"] = to_json(result.lines);
  out["width"] = result.width;
  out["height"] = result.height;
  return out;
}

}  // namespace vantu::ocr
