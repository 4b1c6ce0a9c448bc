/*
 * Parses a model's reply as JSON and reads lists, strings and integers out of it. A missing or
 * wrongly typed member gives null or nothing, while a reply that does not parse and an overlong
 * list throw. Text copied by the model goes through findInPassages, which hands back the passage's
 * own characters.
 */
#include "core/cleaners/model_answers.h"

#include <limits>

#include "core/base/errors.h"
#include "core/base/text.h"
#include "core/cleaners/stand_ins.h"
#include "core/structure/layout_request.h"

namespace vantu::cleaners {

json::Json parseModelJson(const QString& answer) {
  // Kept in a variable because the string_view passed to the parser points into its bytes.
  const QByteArray utf8 = structure::cleanModelOutput(answer).toUtf8();
  try {
    return json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
  } catch (const Error& error) {
    throw Error("The model's answer was not valid JSON: " + error.message(), "invalid_json");
  }
}

std::optional<QString> findInPassages(const Passages& batch, const QString& text) {
  const QString sought = lower_in_place(text::trimmed(text));
  if (sought.isEmpty()) return std::nullopt;
  for (const auto& passage : batch) {
    // The position found in the masked, lower-case copy is used on the original text, so both
    // steps must keep every character at its index.
    const qsizetype at = lower_in_place(mask_stand_ins(passage.text)).indexOf(sought);
    if (at >= 0) return passage.text.mid(at, sought.size());
  }
  return std::nullopt;
}

const json::Json* list_member(const json::Json& answer, const char* key) {
  if (!answer.is_object()) return nullptr;
  const auto found = answer.find(key);
  if (found == answer.end() || !found->is_array()) return nullptr;
  if (found->size() > kMaxAnswerItems) {
    throw Error("The model's answer listed more than " + std::to_string(kMaxAnswerItems) + " items",
                "too_many_items");
  }
  // Points into the answer, so it must not be used after the answer is destroyed or changed.
  return &*found;
}

std::optional<QString> string_member(const json::Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return structure::restoreControlMarkers(QString::fromStdString(found->get<std::string>()));
}

std::optional<int> int_member(const json::Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  // Tested before the signed case: 18446744073709551615 read as signed would become -1 and pass
  // the range check.
  if (found->is_number_unsigned()) {
    const auto value = found->get<std::uint64_t>();
    if (value > std::uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
    return int(value);
  }
  if (found->is_number_integer()) {
    const auto value = found->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    return int(value);
  }
  return std::nullopt;
}

}  // namespace vantu::cleaners
