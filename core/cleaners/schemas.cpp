/*
 * Builds the JSON schema pieces that the model requests nest into one answer schema, with enums
 * that limit ids and words to the values sent.
 */
#include "core/cleaners/schemas.h"

namespace vantu::cleaners {

using json::Json;

Json type_schema(const char* type) { return Json::object({{"type", type}}); }

Json array_schema(Json items) {
  return Json::object({{"type", "array"}, {"items", std::move(items)}});
}

Json object_schema(std::initializer_list<const char*> required, Json properties) {
  Json out = type_schema("object");
  // Set to an array first, so the key is present even when no field is required.
  out["required"] = Json::array();
  for (const char* key : required) out["required"].push_back(key);
  out["properties"] = std::move(properties);
  return out;
}

Json enum_schema(const QStringList& values) {
  Json list = Json::array();
  for (const auto& value : values) list.push_back(value.toStdString());
  return Json::object({{"type", "string"}, {"enum", std::move(list)}});
}

// Ids stay integers here, matching how the answers are read back.
Json id_schema(const Passages& batch) {
  Json ids = Json::array();
  for (const auto& passage : batch) ids.push_back(passage.id);
  return Json::object({{"type", "integer"}, {"enum", std::move(ids)}});
}

}  // namespace vantu::cleaners
