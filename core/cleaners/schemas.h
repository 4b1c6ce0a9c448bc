// Small builders for the JSON schemas of the cleaners' requests. Keys come in the order
// "type", "required", "properties", as in the layout schema. Pure functions.
#pragma once

#include <QStringList>
#include <initializer_list>
#include <utility>

#include "core/base/json.h"
#include "core/cleaners/passages.h"

namespace vantu::cleaners {

json::Json type_schema(const char* type);
json::Json array_schema(json::Json items);
json::Json object_schema(std::initializer_list<const char*> required, json::Json properties);
// {"type": "string", "enum": [...]}.
json::Json enum_schema(const QStringList& values);
// {"type": "integer", "enum": [the batch's passage ids, in batch order]}.
json::Json id_schema(const Passages& batch);

}  // namespace vantu::cleaners
