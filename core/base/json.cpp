#include "core/base/json.h"

#include <charconv>
#include <cmath>
#include <set>
#include <vector>

#include "core/base/errors.h"

namespace vantu::json {
namespace {

void write_string(const std::string& text, std::string& out) {
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void write(const Json& value, std::string& out) {
  using Type = Json::value_t;
  switch (value.type()) {
    case Type::null:
    case Type::discarded:
    case Type::binary:
      out += "null";
      return;
    case Type::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Type::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      return;
    case Type::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      return;
    case Type::number_float:
      out += format_number(value.get<double>());
      return;
    case Type::string:
      write_string(value.get_ref<const std::string&>(), out);
      return;
    case Type::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        write(element, out);
      }
      out += ']';
      return;
    }
    case Type::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, element] : value.items()) {
        if (!first) out += ',';
        first = false;
        write_string(key, out);
        out += ':';
        write(element, out);
      }
      out += '}';
      return;
    }
  }
}

// nlohmann prefixes its messages with "[json.exception.parse_error.101] "; the rest is the
// parser's own account of the problem and where it is.
std::string parser_message(const nlohmann::json::exception& e) {
  std::string_view text = e.what();
  if (text.starts_with('[')) {
    if (auto end = text.find("] "); end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return std::string(text);
}

}  // namespace

std::string dump(const Json& value) {
  std::string out;
  write(value, out);
  return out;
}

std::string format_number(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

Json parse(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw Error(parser_message(e));
  }
}

Json parse_unique_keys(std::string_view text) {
  std::vector<std::set<std::string>> open_objects;
  std::string duplicate;
  auto check = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        open_objects.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!open_objects.back().insert(parsed.get<std::string>()).second && duplicate.empty()) {
          duplicate = parsed.get<std::string>();
        }
        break;
      default:
        break;
    }
    return true;
  };
  Json value;
  try {
    value = Json::parse(text, check);
  } catch (const nlohmann::json::exception& e) {
    throw Error(parser_message(e));
  }
  if (!duplicate.empty()) throw Error("duplicate key " + nlohmann::json(duplicate).dump());
  return value;
}

}  // namespace vantu::json
