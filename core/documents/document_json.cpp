#include "core/documents/document_json.h"

#include "core/structure/tree_json.h"

namespace vantu::documents {
namespace {

std::string kind_name(DocumentKind kind) { return std::string(kind_info(kind).name); }

json::Json line_json(const structure::InputLine& line) {
  json::Json value = json::Json::object();
  value["id"] = line.id;
  value["text"] = line.text.toStdString();
  value["box"] = {{"x", line.box.x}, {"y", line.box.y}, {"w", line.box.w}, {"h", line.box.h}};
  value["confidence"] = line.confidence ? json::Json(*line.confidence) : json::Json(nullptr);
  return value;
}

}  // namespace

json::Json to_json(const ReadDocument& document) {
  json::Json pages = json::Json::array();
  for (const auto& page : document.pages) {
    json::Json segments = json::Json::array();
    for (const auto& segment : page.segments) {
      json::Json value = json::Json::object();
      if (segment.kind == DocumentSegment::Kind::Blocks) {
        value["kind"] = "blocks";
        value["blocks"] = json::Json::array();
        for (const auto& block : segment.blocks)
          value["blocks"].push_back(structure::to_json(block));
      } else {
        value["kind"] = "lines";
        value["source"] = segment.source.toStdString();
        value["lines"] = json::Json::array();
        for (const auto& line : segment.lines) value["lines"].push_back(line_json(line));
      }
      segments.push_back(std::move(value));
    }
    json::Json value = json::Json::object();
    value["label"] = page.label.toStdString();
    value["segments"] = std::move(segments);
    pages.push_back(std::move(value));
  }
  json::Json value = json::Json::object();
  value["kind"] = kind_name(document.kind);
  value["name"] = document.name.toStdString();
  value["pages"] = std::move(pages);
  value["ocrPages"] = document.ocrPages;
  return value;
}

json::Json to_json(const ReadingProgress& progress) {
  json::Json value = json::Json::object();
  value["phase"] = progress.phase == ReadingProgress::Phase::Reading ? "reading" : "structuring";
  value["done"] = progress.done;
  value["total"] = progress.total;
  value["ocrPages"] = progress.ocrPages;
  return value;
}

json::Json document_source(const ReadDocument& document) {
  json::Json value = json::Json::object();
  value["kind"] = "document";
  value["format"] = kind_name(document.kind);
  value["name"] = document.name.toStdString();
  value["pages"] = document.pages.size();
  value["ocrPages"] = document.ocrPages;
  return value;
}

}  // namespace vantu::documents
