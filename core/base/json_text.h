// Writing JSON text directly, for output too large to build as a JSON tree first (the lines of a
// long PDF). What is written here reads exactly as json::dump writes the same values.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace vantu::json {

// Appends `text` as a JSON string, escaped as dump escapes it (invalid UTF-8 becomes U+FFFD).
void append_string(std::string& out, std::string_view text);

// Appends the number as dump writes it (shortest round trip; null when not finite).
void append_number(std::string& out, double value);

// Appends a box (anything with x, y, w and h) as the object {"x":…,"y":…,"w":…,"h":…}.
template <typename Box>
void append_box(std::string& out, const Box& box) {
  const std::pair<const char*, double> members[] = {
      {R"({"x":)", box.x}, {R"(,"y":)", box.y}, {R"(,"w":)", box.w}, {R"(,"h":)", box.h}};
  for (const auto& [key, value] : members) {
    out += key;
    append_number(out, value);
  }
  out += '}';
}

// Appends `items` as a JSON array, each item written by `append_item(out, item)`.
template <typename Items, typename AppendItem>
void append_array(std::string& out, const Items& items, AppendItem append_item) {
  out += '[';
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ',';
    first = false;
    append_item(out, item);
  }
  out += ']';
}

}  // namespace vantu::json
