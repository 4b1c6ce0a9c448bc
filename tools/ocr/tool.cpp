/*
 * Turns one command line into an exit status and the texts for the two output streams. run checks
 * the arguments before it calls the recogniser, converts the observations to lines with a top-left
 * origin, sorts them and encodes them as JSON. A std::exception thrown on the way becomes an error
 * text instead. Nothing here prints or keeps state between calls; the Outcome is left to the
 * caller.
 */
#include "tools/ocr/tool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>

namespace vantu_ocr {
namespace {

void append_number(double value, std::string& out) {
  // JSON has no NaN or infinity; a value that is not finite cannot come from a real box.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[32];
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
  // to_chars writes no terminating zero, hence the append up to result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void append_string(const std::string& text, std::string& out) {
  // Invalid UTF-8 becomes U+FFFD; with the default handler dump would throw and the whole result
  // would be lost.
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Outcome failure(std::string message) { return {kExitFailure, {}, std::move(message) + "\n"}; }

}  // namespace

Box to_box(const NormalisedRect& rect) { return {rect.x, 1.0 - (rect.y + rect.h), rect.w, rect.h}; }

std::vector<Line> to_lines(const std::vector<Observation>& observations) {
  std::vector<Line> lines;
  for (const auto& observation : observations) {
    if (!observation.best) continue;
    lines.push_back({observation.best->text, to_box(observation.bounding_box),
                     static_cast<double>(observation.best->confidence)});
  }
  return lines;
}

bool reads_before(const Line& a, const Line& b) {
  const bool same_row = std::abs(a.box.y - b.box.y) < std::max(a.box.h, b.box.h) * 0.5;
  return same_row ? a.box.x < b.box.x : a.box.y < b.box.y;
}

void sort_reading_order(std::vector<Line>& lines) {
  std::stable_sort(lines.begin(), lines.end(), reads_before);
}

std::string encode(const std::vector<Line>& lines) {
  std::string out = "{\"lines\":[";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (i > 0) out += ',';
    out += "{\"text\":";
    append_string(line.text, out);
    out += ",\"box\":{\"x\":";
    append_number(line.box.x, out);
    out += ",\"y\":";
    append_number(line.box.y, out);
    out += ",\"w\":";
    append_number(line.box.w, out);
    out += ",\"h\":";
    append_number(line.box.h, out);
    out += "},\"confidence\":";
    append_number(line.confidence, out);
    out += '}';
  }
  out += "]}";
  return out;
}

bool valid_languages(const std::string& languages) {
  // True while a code is still owed, so a leading, doubled or trailing plus fails, as does a text
  // without any code.
  bool after_plus = true;
  for (const char c : languages) {
    if (c == '+') {
      if (after_plus) return false;
      after_plus = true;
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
      after_plus = false;
    } else {
      return false;
    }
  }
  return !after_plus;
}

Outcome run(const std::vector<std::string>& args, Recogniser& recogniser) {
  std::string languages = kDefaultLanguages;
  std::string path;
  // The option alone is a usage error, not a path of that name.
  if (args.size() == 2 && args[1] != "--languages") {
    path = args[1];
  } else if (args.size() == 4 && args[1] == "--languages" && valid_languages(args[2])) {
    languages = args[2];
    path = args[3];
  } else {
    return failure(kUsage);
  }
  try {
    std::vector<Line> lines = to_lines(recogniser.recognise(path, languages));
    sort_reading_order(lines);
    return {0, encode(lines), {}};
  } catch (const ImageUnreadable& e) {
    return failure(e.what());
  } catch (const std::exception& e) {
    return failure(std::string("vision failed: ") + e.what());
  }
}

}  // namespace vantu_ocr
