// Writing JSON text directly, for output too large to build as a JSON tree first (the lines of a
// long PDF). What is written here reads exactly as json::dump writes the same values.
#pragma once

#include <string>
#include <string_view>

namespace vantu::json {

// Appends `text` as a JSON string, escaped as dump escapes it (invalid UTF-8 becomes U+FFFD).
void append_string(std::string& out, std::string_view text);

// Appends the number as dump writes it (shortest round trip; null when not finite).
void append_number(std::string& out, double value);

}  // namespace vantu::json
