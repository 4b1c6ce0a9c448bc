#include "app/bridge/args.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/base/errors.h"

namespace vantu::app {
namespace {

using json::Json;

// How the decoder names a value it did not expect: `integer `5``, `string "x"`, `map`.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + json::dump(value) + "`";
    case Json::value_t::number_float:
      return "floating point `" + json::format_number(value.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + json::dump(value);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const Json& value, const char* expected) {
  return "invalid type: " + describe(value) + ", expected " + expected;
}

std::string missing(const char* name) { return std::string("missing field `") + name + "`"; }

// The decoders of one value; each throws the bare reason, the caller adds the argument's name.
struct Reason {
  std::string text;
};

QString decode_string(const Json& value) {
  if (!value.is_string()) throw Reason{invalid_type(value, "a string")};
  return QString::fromStdString(value.get<std::string>());
}

std::int64_t decode_i64(const Json& value) {
  // A parsed non-negative integer is stored as unsigned, so 5 takes this branch and -5 the one
  // below. The range check must come before the cast, which would turn 9223372036854775808 into a
  // negative number.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw Reason{"invalid value: integer `" + std::to_string(n) + "`, expected i64"};
    }
    return static_cast<std::int64_t>(n);
  }
  // False for anything written with a fraction, so 2.0 is refused just like 1.5.
  if (value.is_number_integer()) return value.get<std::int64_t>();
  throw Reason{invalid_type(value, "i64")};
}

double decode_f64(const Json& value) {
  // Integers pass too; beyond 2^53 the conversion to double may round them.
  if (!value.is_number()) throw Reason{invalid_type(value, "f64")};
  return value.get<double>();
}

bool decode_bool(const Json& value) {
  if (!value.is_boolean()) throw Reason{invalid_type(value, "a boolean")};
  return value.get<bool>();
}

// Decodes one argument, naming it in the error.
template <typename Decode>
auto decode_field(const Json& value, const char* name, Decode decode) {
  try {
    return decode(value);
  } catch (const Reason& reason) {
    throw ArgError{name, reason.text};
  }
}

}  // namespace

std::string rejection_message(const std::string& command, const ArgError& error) {
  // An empty name marks a fault of the whole body. The space sits inside `arg`, so the text then
  // reads "invalid args for command" with a single space.
  const std::string arg = error.arg.empty() ? std::string() : " `" + error.arg + "`";
  return "invalid args" + arg + " for command `" + command + "`: " + error.reason;
}

Args Args::from_json_text(const QString& text) {
  Args args;
  const QString trimmed = text.trimmed();
  // The default object has no keys, so a command that needs an argument fails later with "missing
  // field" and one that needs none runs.
  if (trimmed.isEmpty()) return args;
  Json parsed;
  try {
    parsed = json::parse(trimmed.toStdString());
  } catch (const Error& e) {
    throw ArgError{{}, e.message()};
  }
  if (parsed.is_null()) return args;
  if (!parsed.is_object()) throw ArgError{{}, invalid_type(parsed, "a map")};
  args.m_object = std::move(parsed);
  return args;
}

Args Args::from_bytes(QByteArray body) {
  Args args;
  // m_object stays an empty object, so a required reader used on a raw-bytes call reports a
  // missing field.
  args.m_bytes = std::move(body);
  return args;
}

void Args::check_declared(const char* name) const {
  if (m_declared && std::find(m_declared->begin(), m_declared->end(), name) == m_declared->end()) {
    throw std::logic_error("the command reads the undeclared argument `" + std::string(name) + "`");
  }
}

bool Args::present(const char* name) const {
  check_declared(name);
  const auto it = m_object.find(name);
  return it != m_object.end() && !it->is_null();
}

const Json& Args::field(const char* name) const {
  check_declared(name);
  const auto it = m_object.find(name);
  if (it == m_object.end()) throw ArgError{name, missing(name)};
  return *it;
}

QString Args::string(const char* name) const {
  return decode_field(field(name), name, decode_string);
}

std::int64_t Args::i64(const char* name) const {
  return decode_field(field(name), name, decode_i64);
}

double Args::f64(const char* name) const { return decode_field(field(name), name, decode_f64); }

bool Args::boolean(const char* name) const { return decode_field(field(name), name, decode_bool); }

QStringList Args::strings(const char* name) const {
  return decode_field(field(name), name, [](const Json& value) {
    if (!value.is_array()) throw Reason{invalid_type(value, "a sequence")};
    QStringList out;
    // One bad item rejects the whole list: ["a",1] gives "invalid type: integer `1`, expected a
    // string".
    for (const Json& item : value) out.append(decode_string(item));
    return out;
  });
}

std::vector<std::int64_t> Args::i64_list(const char* name) const {
  return decode_field(field(name), name, [](const Json& value) {
    if (!value.is_array()) throw Reason{invalid_type(value, "a sequence")};
    std::vector<std::int64_t> out;
    for (const Json& item : value) out.push_back(decode_i64(item));
    return out;
  });
}

Rect Args::rect(const char* name) const {
  return decode_field(field(name), name, [](const Json& value) {
    if (!value.is_object()) throw Reason{invalid_type(value, "struct Rect")};
    const auto number = [&value](const char* key) {
      const auto it = value.find(key);
      if (it == value.end()) throw Reason{missing(key)};
      return decode_f64(*it);
    };
    // Braced initialisers are evaluated left to right, so when several keys are missing the first
    // of x, y, w, h is the one reported. Other keys are ignored.
    return Rect{number("x"), number("y"), number("w"), number("h")};
  });
}

// Refers into this Args, so it must not outlive it. A null value is returned as it is.
const Json& Args::value(const char* name) const { return field(name); }

std::optional<QString> Args::optional_string(const char* name) const {
  if (!present(name)) return std::nullopt;
  return string(name);
}

std::optional<std::int64_t> Args::optional_i64(const char* name) const {
  if (!present(name)) return std::nullopt;
  return i64(name);
}

std::optional<bool> Args::optional_boolean(const char* name) const {
  if (!present(name)) return std::nullopt;
  return boolean(name);
}

}  // namespace vantu::app
