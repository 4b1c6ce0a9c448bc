// JSON as this system reads and writes it: objects keep their key order, output is compact UTF-8
// (characters outside ASCII unescaped), and numbers take the shortest form that reads back to the
// same 64-bit value.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vantu::json {

using Json = nlohmann::ordered_json;

// Compact text of a value. Invalid UTF-8 in strings becomes U+FFFD; NaN and infinities become null.
std::string dump(const Json& value);

// The shortest decimal form of a finite number ("0.30000001192092896", "1", "1e-07"); "null" else.
std::string format_number(double value);

// Parses a JSON text. Throws Error with the parser's message, which names the problem, its line
// and its column. A key given twice in one object keeps the last value.
Json parse(std::string_view text);

// As parse, but an object that holds a key twice is refused with an Error.
Json parse_unique_keys(std::string_view text);

}  // namespace vantu::json
