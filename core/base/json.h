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

// Arrays and objects nest at most this deep in a text that is read. What this system stores or
// is answered nests a few levels; the limit leaves every walk of a value, recursive or not,
// ample stack.
inline constexpr int kMaxDepth = 512;

// Parses a JSON text. Throws Error with the parser's message, which names the problem, its line
// and its column, or "nesting too deep: more than 512 levels of arrays and objects at byte N"
// (checked before anything is built). A key given twice in one object keeps the last value.
Json parse(std::string_view text);

// As parse, but an object that holds a key twice is refused with an Error.
Json parse_unique_keys(std::string_view text);

// Throws the nesting error of parse for a text nested deeper than kMaxDepth. Reads strings
// correctly in any text; says nothing else about whether it is JSON.
void check_depth(std::string_view text);

}  // namespace vantu::json
