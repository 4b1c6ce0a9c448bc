// llama-standin: a model runner for tests and demonstrations, where the real runner and its model
// cannot run. It honours the runner's command-line contract and answers in one of two modes.
//
// Command line: -m MODEL -f PROMPT_FILE -jf SCHEMA_FILE, in that order, then only these:
// the switches -no-cnv, --no-display-prompt, --simple-io, --no-warmup and the value flags --temp,
// -s, -n, -c, -t, each followed by a number. MODEL must be an existing file; the prompt and schema
// files are read (one final line feed of the prompt file dropped, as llama.cpp drops it) and the
// schema must be JSON. Anything else is refused: exit status 1 with the
// reason on the last line of standard error. Standard input is never read.
//
// Script mode, when VANTU_STANDIN_SCRIPT names a JSON file holding a list of steps: each run
// takes the next step (the position is kept in "<script>.state" beside it, under a lock, so
// consecutive and parallel runs advance one step each; a run past the last step fails). A step is
// an object with any of these keys, carried out in this order:
//   "echo": path      write {"argv", "prompt", "schema", "stdinIsNull", "pid"} as JSON there;
//   "stdout": text    print the text as it is;
//   "heuristic": true print the heuristic answer (below) instead of "stdout";
//   "stderr": text    write the text as it is to standard error;
//   "signal": number  kill itself with that signal;
//   "hang": true      sleep until killed;
//   "exit": number    the exit status (default 0).
// An unknown key fails the run, so a mistyped script shows up at once.
//
// Heuristic mode, otherwise: the prompt's last "LINES (" header is followed by the listing, one
// line each as "id TAB x,y,h TAB text", up to an empty line. The answer groups every listed id
// (restricted to the schema's lineIds enumeration when it has one) exactly once, nothing dropped:
// lines clearly taller than the body lines become headings (level by height), lines starting with
// a bullet or a number marker become lists (ordered when numbered), and the remaining consecutive
// lines become paragraphs, split wherever the vertical gap is large. The answer is printed as the
// real runner prints it: the JSON, " [end of text]" and a line feed. A prompt without a listing
// gets "{}". The cleaners' requests, told apart by their system prompt, get the answers of
// standin_cleaners.h instead.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLockFile>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/standin_cleaners.h"

namespace {

using Json = nlohmann::ordered_json;

// Ends the run the way the real runner does on failure: the reason on the last stderr line.
[[noreturn]] void refuse(const std::string& reason) {
  std::cerr << "llama-standin: " << reason << std::endl;
  std::exit(1);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) refuse("failed to open file '" + path + "'");
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool is_number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

struct Request {
  std::vector<std::string> argv;
  std::string prompt;
  std::string schema_text;
  Json schema;
};

Request read_request(int argc, char** argv) {
  static const std::set<std::string> kSwitches = {"-no-cnv", "--no-display-prompt", "--simple-io",
                                                  "--no-warmup"};
  static const std::set<std::string> kValueFlags = {"--temp", "-s", "-n", "-c", "-t"};
  Request request;
  request.argv.assign(argv + 1, argv + argc);
  const auto& args = request.argv;
  if (args.size() < 6 || args[0] != "-m" || args[2] != "-f" || args[4] != "-jf") {
    refuse("usage: llama-standin -m MODEL -f PROMPT_FILE -jf SCHEMA_FILE [options]");
  }
  if (!std::filesystem::is_regular_file(args[1])) refuse("failed to load model '" + args[1] + "'");
  for (std::size_t i = 6; i < args.size(); ++i) {
    if (kSwitches.count(args[i])) continue;
    if (!kValueFlags.count(args[i])) refuse("invalid argument: " + args[i]);
    if (i + 1 == args.size()) refuse("option " + args[i] + " needs a value");
    if (!is_number(args[i + 1])) refuse("invalid value for " + args[i] + ": " + args[i + 1]);
    ++i;
  }
  // As llama.cpp's own reader does, one final line feed of the prompt file is not part of the
  // prompt.
  request.prompt = read_file(args[3]);
  if (!request.prompt.empty() && request.prompt.back() == '\n') request.prompt.pop_back();
  request.schema_text = read_file(args[5]);
  try {
    request.schema = Json::parse(request.schema_text);
  } catch (const Json::exception& e) {
    refuse("the JSON schema in '" + args[5] + "' does not parse: " + e.what());
  }
  return request;
}

// ---- Heuristic mode ----

struct Line {
  long long id = 0;
  double x = 0, y = 0, h = 0;
  std::string text;
};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    pieces.push_back(text.substr(start, end - start));
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

template <typename T>
bool parse_whole(const std::string& text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The listing after the prompt's last "LINES (" header; nullopt when the prompt has none.
std::optional<std::vector<Line>> listing(const std::string& prompt) {
  const std::vector<std::string> rows = split(prompt, '\n');
  const auto header = std::find_if(rows.rbegin(), rows.rend(), [](const std::string& row) {
    return row.rfind("LINES (", 0) == 0;
  });
  if (header == rows.rend()) return std::nullopt;
  std::vector<Line> lines;
  for (auto row = header.base(); row != rows.end() && !row->empty(); ++row) {
    const auto fields = split(*row, '\t');
    const auto box = fields.size() >= 3 ? split(fields[1], ',') : std::vector<std::string>{};
    Line line;
    if (box.size() != 3 || !parse_whole(fields[0], line.id) || !parse_whole(box[0], line.x) ||
        !parse_whole(box[1], line.y) || !parse_whole(box[2], line.h)) {
      refuse("listing line '" + *row + "' does not read as id TAB x,y,h TAB text");
    }
    line.text = row->substr(fields[0].size() + fields[1].size() + 2);
    lines.push_back(line);
  }
  return lines;
}

// The ids the schema lets an answer name, when it narrows them.
std::optional<std::set<long long>> allowed_ids(const Json& schema) {
  const Json::json_pointer pointer("/properties/blocks/items/properties/lineIds/items/enum");
  if (!schema.contains(pointer) || !schema.at(pointer).is_array()) return std::nullopt;
  std::set<long long> ids;
  for (const auto& id : schema.at(pointer)) {
    if (id.is_number_integer()) ids.insert(id.get<long long>());
  }
  return ids;
}

enum class Marker { None, Bullet, Number };

Marker list_marker(const std::string& text) {
  static const char* const kBullets[] = {"\u2022", "\u25E6", "\u25AA", "\u25CF", "\u25A0",
                                         "\u2023", "\u2043", "\u00B7", "*",      "+",
                                         "\u2013", "\u2014", "-"};
  for (const char* bullet : kBullets) {
    const std::string prefix = std::string(bullet) + " ";
    if (text.rfind(prefix, 0) == 0 && text.size() > prefix.size()) return Marker::Bullet;
  }
  std::size_t i = text.rfind('(', 0) == 0 ? 1 : 0;
  const std::size_t start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  const std::size_t digits = i - start;
  const bool closed = i < text.size() && (text[i] == '.' || text[i] == ')');
  const bool text_follows = i + 2 < text.size() && text[i + 1] == ' ';
  if (digits >= 1 && digits <= 3 && closed && text_follows) return Marker::Number;
  return Marker::None;
}

// What one line looks like on its own: a heading level (0 for none) and a list marker.
struct Kind {
  int level = 0;
  Marker marker = Marker::None;
  bool operator==(const Kind&) const = default;
};

Kind kind_of(const Line& line, double body_height) {
  const Marker marker = list_marker(line.text);
  const double ratio = body_height > 0 ? line.h / body_height : 1;
  if (marker != Marker::None || ratio < 1.25) return Kind{.marker = marker};
  return Kind{.level = ratio >= 1.8 ? 1 : ratio >= 1.45 ? 2 : 3};
}

Json block_of(const Kind& kind, const std::vector<long long>& ids) {
  Json block;
  if (kind.level > 0) {
    block["type"] = "heading";
    block["level"] = kind.level;
  } else if (kind.marker != Marker::None) {
    block["type"] = "list";
    block["ordered"] = kind.marker == Marker::Number;
  } else {
    block["type"] = "paragraph";
  }
  block["lineIds"] = ids;
  return block;
}

Json heuristic_answer(const std::vector<Line>& all, const Json& schema) {
  std::vector<Line> lines;
  const auto allowed = allowed_ids(schema);
  std::copy_if(all.begin(), all.end(), std::back_inserter(lines),
               [&](const Line& line) { return !allowed || allowed->count(line.id); });

  std::vector<double> heights;
  for (const auto& line : lines) heights.push_back(line.h);
  std::sort(heights.begin(), heights.end());
  const double body_height = heights.empty() ? 0 : heights[heights.size() / 2];

  Json blocks = Json::array();
  Kind current;
  std::vector<long long> ids;
  const Line* previous = nullptr;
  for (const auto& line : lines) {
    const Kind kind = kind_of(line, body_height);
    const bool wide_gap = previous && line.y - (previous->y + previous->h) > 0.8 * body_height;
    if (!ids.empty() && (kind != current || wide_gap)) {
      blocks.push_back(block_of(current, ids));
      ids.clear();
    }
    current = kind;
    ids.push_back(line.id);
    previous = &line;
  }
  if (!ids.empty()) blocks.push_back(block_of(current, ids));
  return Json{{"blocks", blocks}, {"dropped", Json::array()}};
}

std::string answer_text(const Request& request) {
  if (const auto cleaner = standin::cleaner_answer(request.prompt, request.schema)) {
    return cleaner->dump() + " [end of text]\n";
  }
  const auto lines = listing(request.prompt);
  const Json answer = lines ? heuristic_answer(*lines, request.schema) : Json::object();
  return answer.dump() + " [end of text]\n";
}

// ---- Script mode ----

// Takes the next step of the script and moves the position on, under a lock beside the script.
Json next_step(const std::string& script) {
  QLockFile lock(QString::fromStdString(script + ".lock"));
  if (!lock.lock()) refuse("cannot lock the script '" + script + "'");
  Json steps;
  try {
    steps = Json::parse(read_file(script));
  } catch (const Json::exception& e) {
    refuse("the script '" + script + "' does not parse: " + e.what());
  }
  if (!steps.is_array()) refuse("the script '" + script + "' is not a list of steps");
  const std::string state_path = script + ".state";
  std::size_t position = 0;
  if (std::filesystem::exists(state_path)) {
    const std::string state = read_file(state_path);
    if (!parse_whole(state, position)) refuse("the state file '" + state_path + "' is damaged");
  }
  if (position >= steps.size()) {
    refuse("the script has no step " + std::to_string(position + 1) + " (it has " +
           std::to_string(steps.size()) + ")");
  }
  std::ofstream(state_path, std::ios::trunc) << position + 1;
  const Json& step = steps[position];
  if (!step.is_object()) refuse("step " + std::to_string(position + 1) + " is not an object");
  static const std::set<std::string> kKeys = {"echo",   "stdout", "heuristic", "stderr",
                                              "signal", "hang",   "exit"};
  for (const auto& [key, value] : step.items()) {
    if (!kKeys.count(key)) refuse("step " + std::to_string(position + 1) + ": unknown key " + key);
  }
  return step;
}

bool stdin_is_null() {
  struct stat in {
  }, null{};
  return fstat(STDIN_FILENO, &in) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(in.st_mode) &&
         in.st_rdev == null.st_rdev;
}

int run_step(const Json& step, const Request& request) {
  if (step.contains("echo")) {
    const Json echo = {{"argv", request.argv},
                       {"prompt", request.prompt},
                       {"schema", request.schema_text},
                       {"stdinIsNull", stdin_is_null()},
                       {"pid", getpid()}};
    const std::string path = step["echo"].get<std::string>();
    std::ofstream file(path, std::ios::trunc);
    if (!(file << echo.dump(-1, ' ', false, Json::error_handler_t::replace) && file.flush()))
      refuse("cannot write the echo file '" + path + "'");
  }
  const std::string out =
      step.value("heuristic", false) ? answer_text(request) : step.value("stdout", "");
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  const std::string err = step.value("stderr", "");
  std::fwrite(err.data(), 1, err.size(), stderr);
  std::fflush(stderr);
  if (step.contains("signal")) {
    kill(getpid(), step["signal"].get<int>());
    refuse("survived signal " + std::to_string(step["signal"].get<int>()));
  }
  if (step.value("hang", false)) {
    for (;;) pause();
  }
  return step.value("exit", 0);
}

}  // namespace

int main(int argc, char** argv) {
  const Request request = read_request(argc, argv);
  const char* script = std::getenv("VANTU_STANDIN_SCRIPT");
  if (script && *script) {
    try {
      return run_step(next_step(script), request);
    } catch (const Json::exception& e) {
      refuse(std::string("a script step has a value of the wrong type: ") + e.what());
    }
  }
  const std::string out = answer_text(request);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
