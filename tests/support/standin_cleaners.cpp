// How the stand-in answers the cleaners:
//   detection, secrets pass: the value after "password", "passcode", "PIN" or "secret" followed by
//     a colon, "is" or an equals sign;
//   detection, names pass: two capitalised words in a row that look like "Firstname Lastname"
//     (neither a common capitalised word), and the last name where it stands alone elsewhere;
//   detection, personal pass: a date after "born" or "born on", as a date of birth;
//   confirmation: yes when the value sits in a passage that says "born";
//   company, pass 0: money amounts ("$4.2M" -> "a large sum") and quarters ("Q3 2027" -> "a later
//     quarter"); pass 1: names ending in Inc, Ltd, Corp or LLC -> "a partner company", and
//     "Project X" -> "the project";
//   rewriting: words of a small synonym table swapped, stock phrases replaced, dashes turned into
//     commas; names, numbers and stand-ins never touched;
//   word swaps: the wanted number of candidates that the synonym table knows.
#include "tests/support/standin_cleaners.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace standin {
namespace {

using Json = nlohmann::ordered_json;

// One numbered line of the prompt. The detection, company and rewriting answers carry the id back
// beside the text.
struct Passage {
  long long id;
  std::string text;
};

// Cuts the first system turn out of the chat prompt, without its markers. When there is none the
// result is empty and matches no prefix that cleaner_answer tests.
std::string system_prompt(const std::string& prompt) {
  const std::string open = "<|im_start|>system\n";
  const auto start = prompt.find(open);
  if (start == std::string::npos) return {};
  const auto end = prompt.find("<|im_end|>", start);
  // Without an end marker, end is npos and the count stays larger than what is left, so substr
  // takes the rest of the prompt.
  return prompt.substr(start + open.size(), end - start - open.size());
}

// Works like system_prompt on the first user turn, from which the passages, questions and
// candidate words are all read.
std::string user_prompt(const std::string& prompt) {
  const std::string open = "<|im_start|>user\n";
  const auto start = prompt.find(open);
  if (start == std::string::npos) return {};
  const auto end = prompt.find("<|im_end|>", start);
  return prompt.substr(start + open.size(), end - start - open.size());
}

// The "[id] text" lines after the last "PASSAGES:" line.
std::vector<Passage> passages_of(const std::string& user) {
  std::vector<Passage> passages;
  // Searching from the back passes over an earlier mention of the heading in the instructions. The
  // 10 below is the length of the heading with its line break.
  const auto start = user.rfind("PASSAGES:\n");
  if (start == std::string::npos) return passages;
  std::istringstream lines(user.substr(start + 10));
  static const std::regex line(R"(^\[(\d+)\] (.*)$)");
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    // The list ends at the first line that is not a passage, so nothing after a blank line or
    // "JSON:" is taken for one.
    if (text.empty() || text == "JSON:" || !std::regex_match(text, match, line)) break;
    passages.push_back({std::stoll(match[1]), match[2]});
  }
  return passages;
}

// Works on its own copy. The cast to unsigned char is needed because std::tolower is undefined for
// negative char values, which UTF-8 bytes can be.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// Tells whether the enum at this place in the schema lists the value. A schema without that enum
// restricts nothing, so every value passes.
bool allowed(const Json& schema, const char* pointer, const std::string& value) {
  const Json::json_pointer path(pointer);
  if (!schema.contains(path)) return true;
  const auto& values = schema.at(path);
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The entry shared by detection and company answers; only the last key differs, "kind" in one and
// "generic" in the other.
Json item(long long id, const std::string& text, const char* key, const std::string& value) {
  return Json{{"id", id}, {"text", text}, {key, value}};
}

// Words that find_names refuses in either half of a name, so that "Project Falcon" or "Next
// Monday" is not reported as a person.
const std::set<std::string>& common_capitalised() {
  static const std::set<std::string> words = {
      "The",       "A",        "An",       "We",        "Our",      "In",      "On",       "At",
      "For",       "With",     "And",      "But",       "Please",   "Project", "Team",     "Plan",
      "Release",   "Monday",   "Tuesday",  "Wednesday", "Thursday", "Friday",  "Saturday", "Sunday",
      "January",   "February", "March",    "April",     "May",      "June",    "July",     "August",
      "September", "October",  "November", "December",  "Ask",      "Send",    "Call",     "Write",
      "Person",    "Hello",    "Hi",       "Dear",      "Thanks",   "Status",  "Owner",    "Next",
      "Inc",       "Ltd",      "Corp",     "LLC"};
  return words;
}

// What a detection pass finds, each as passage id, text and kind.
using Finds = std::vector<std::tuple<long long, std::string, std::string>>;

// Collects the values in passage order. Every find gets the kind "password", whichever keyword led
// to it, so a schema that does not list this kind makes detect drop them all.
Finds find_secrets(const std::vector<Passage>& passages) {
  static const std::regex secret(
      R"(\b(?:password|passcode|PIN|secret)\s*(?::|=|\bis\b)\s*([^\s,;]+))", std::regex::icase);
  Finds finds;
  for (const auto& p : passages) {
    for (std::sregex_iterator m(p.text.begin(), p.text.end(), secret), end; m != end; ++m) {
      std::string value = (*m)[1];
      // The pattern reads up to a space, comma or semicolon and so takes closing punctuation
      // along: "secret is blue42!" first gives "blue42!", then "blue42".
      while (!value.empty() && std::string(".!?)").find(value.back()) != std::string::npos) {
        value.pop_back();
      }
      // A value made only of punctuation is empty by now, and one that opens with a bracket is
      // taken as a placeholder; neither is reported.
      if (!value.empty() && value.front() != '[') finds.emplace_back(p.id, value, "password");
    }
  }
  return finds;
}

// Works in two rounds: the first collects full names and remembers their last names, the second
// looks for those last names by themselves. The second needs the complete set, since a last name
// may stand in a passage before the full name.
Finds find_names(const std::vector<Passage>& passages) {
  static const std::regex full(R"(\b([A-Z][a-z]+) ([A-Z][a-z]+)\b)");
  Finds finds;
  std::set<std::string> surnames;
  for (const auto& p : passages) {
    for (std::sregex_iterator m(p.text.begin(), p.text.end(), full), end; m != end; ++m) {
      if (common_capitalised().count((*m)[1]) || common_capitalised().count((*m)[2])) continue;
      finds.emplace_back(p.id, (*m)[0], "name");
      surnames.insert((*m)[2]);
    }
  }
  for (const auto& surname : surnames) {
    // The last name must open the passage or follow a non-letter and a space. In "Jane Doe" a
    // letter comes before the space, so that place does not count, while "(see 4) Doe" does. The
    // name holds only letters, so it can go into the pattern unescaped.
    const std::regex alone("(^|[^A-Za-z] )" + surname + "\\b");
    for (const auto& p : passages) {
      std::smatch m;
      if (std::regex_search(p.text, m, alone) && p.text.find(" " + surname) != 0) {
        finds.emplace_back(p.id, surname, "name");
        // One find for each last name is enough; later passages are not searched for it.
        break;
      }
    }
  }
  return finds;
}

// Takes at most one date from each passage, either like "3 May 1990" or like "1990-05-03". Only
// the date itself is reported, without the words before it.
Finds find_birth_dates(const std::vector<Passage>& passages) {
  static const std::regex born(R"(\bborn (?:on )?(\d{1,2} [A-Z][a-z]+ \d{4}|\d{4}-\d{2}-\d{2}))");
  Finds finds;
  for (const auto& p : passages) {
    std::smatch m;
    if (std::regex_search(p.text, m, born)) finds.emplace_back(p.id, m[1], "date of birth");
  }
  return finds;
}

// The opening words of the user turn choose the pass, and any other opening means birth dates.
// Finds whose kind the schema does not list are left out, so the answer stays within its enum; no
// finds give an empty list.
Json detect(const std::string& user, const std::vector<Passage>& passages, const Json& schema) {
  const Finds finds = user.rfind("List every secret", 0) == 0          ? find_secrets(passages)
                      : user.rfind("List every person's name", 0) == 0 ? find_names(passages)
                                                                       : find_birth_dates(passages);
  Json found = Json::array();
  for (const auto& [id, text, kind] : finds) {
    if (allowed(schema, "/properties/found/items/properties/kind/enum", kind)) {
      found.push_back(item(id, text, "kind", kind));
    }
  }
  return Json{{"found", found}};
}

// Answers each line of the form 2. Is "3 May 1990" a date of birth? under its own number. Other
// lines, passages included, do not match and get no answer.
Json confirm(const std::string& user, const std::vector<Passage>& passages) {
  // The value group is greedy and runs to the last quote that is followed by " a ", so a value may
  // itself contain quotes.
  static const std::regex question(R"re(^(\d+)\. Is "(.*)" a .*\?$)re");
  Json answers = Json::array();
  std::istringstream lines(user);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, question)) continue;
    const std::string value = m[2];
    // Both conditions must hold in the same passage: the value is compared exactly, "born" without
    // regard to case.
    const bool yes = std::any_of(passages.begin(), passages.end(), [&](const Passage& p) {
      return p.text.find(value) != std::string::npos &&
             lower(p.text).find("born") != std::string::npos;
    });
    answers.push_back({{"n", std::stoll(m[1])}, {"yes", yes}});
  }
  return Json{{"answers", answers}};
}

// Picks one of two rule sets by the opening of the user turn and reports every match. Terms come
// out by passage, then by rule, not by their place in the text, and a term that occurs twice is
// listed twice.
Json company(const std::string& user, const std::vector<Passage>& passages) {
  Json terms = Json::array();
  struct Rule {
    std::regex pattern;
    const char* generic;
  };
  // Static, so the patterns are compiled once and not again for each request.
  static const std::vector<Rule> leaks = {
      {std::regex(R"([$£€]\d[\d,.]*(?:[MKk]|bn)?)"), "a large sum"},
      {std::regex(R"(\bQ[1-4] \d{4}\b)"), "a later quarter"}};
  static const std::vector<Rule> names = {
      {std::regex(R"(\b[A-Z][A-Za-z]+ (?:Inc|Ltd|Corp|LLC)\b)"), "a partner company"},
      {std::regex(R"(\bProject [A-Z][a-z]+\b)"), "the project"}};
  const auto& rules = user.rfind("Imagine this text leaked", 0) == 0 ? leaks : names;
  for (const auto& p : passages) {
    for (const auto& rule : rules) {
      for (std::sregex_iterator m(p.text.begin(), p.text.end(), rule.pattern), end; m != end; ++m) {
        terms.push_back(item(p.id, (*m)[0], "generic", rule.generic));
      }
    }
  }
  return Json{{"terms", terms}};
}

// Keys are single lower-case words, the only form replace_words looks up. A replacement may have
// several words, such as "each day"; rewriting uses these, but swaps passes over them.
const std::map<std::string, std::string>& synonyms() {
  static const std::map<std::string, std::string> table = {
      {"about", "regarding"},   {"agreed", "concurred"},  {"asked", "requested"},
      {"big", "large"},         {"buy", "purchase"},      {"change", "alter"},
      {"check", "verify"},      {"checked", "verified"},  {"customer", "client"},
      {"customers", "clients"}, {"daily", "each day"},    {"done", "finished"},
      {"fast", "quick"},        {"find", "locate"},       {"fix", "repair"},
      {"get", "obtain"},        {"help", "assist"},       {"important", "key"},
      {"issue", "problem"},     {"job", "task"},          {"keep", "retain"},
      {"large", "big"},         {"logs", "signs"},        {"make", "create"},
      {"meeting", "session"},   {"need", "require"},      {"needs", "requires"},
      {"new", "fresh"},         {"often", "frequently"},  {"plan", "scheme"},
      {"problem", "issue"},     {"quick", "fast"},        {"ready", "prepared"},
      {"review", "check"},      {"reviewed", "examined"}, {"send", "forward"},
      {"show", "display"},      {"shows", "displays"},    {"small", "little"},
      {"start", "begin"},       {"started", "began"},     {"team", "group"},
      {"today", "now"},         {"use", "employ"},        {"wrote", "penned"},
      {"write", "compose"},     {"again", "once more"},   {"before", "ahead of"},
  };
  return table;
}

// Applied in this order as plain substring replacements, so "seamless" also acts inside
// "seamlessly" and already leaves "smoothly" there.
const std::vector<std::pair<std::string, std::string>>& plain_phrases() {
  static const std::vector<std::pair<std::string, std::string>> phrases = {
      {"Furthermore", "Also"},    {"furthermore", "also"},   {"Moreover", "Also"},
      {"moreover", "also"},       {"leverage", "use"},       {"seamless", "smooth"},
      {"seamlessly", "smoothly"}, {"delve into", "look at"}, {"pivotal", "key"},
      {"cutting-edge", "modern"}};
  return phrases;
}

// Phrases and dashes are replaced first, on the whole text; the synonym pass then reads that
// result from left to right and builds a new string.
std::string replace_words(const std::string& text, bool swap_synonyms) {
  std::string out = text;
  for (const auto& [phrase, plain] : plain_phrases()) {
    for (auto at = out.find(phrase); at != std::string::npos; at = out.find(phrase, at + 1)) {
      out.replace(at, phrase.size(), plain);
    }
  }
  // The spaced long dash comes before the bare one, which would otherwise leave a space in front
  // of the comma. The short dash is replaced only between spaces, so a range such as "3–5" keeps
  // it. Starting the search afresh each time ends because the replacement contains no dash.
  for (const char* dash : {" \u2014 ", "\u2014", " \u2013 "}) {
    for (auto at = out.find(dash); at != std::string::npos; at = out.find(dash)) {
      out.replace(at, std::string(dash).size(), ", ");
    }
  }
  if (!swap_synonyms) return out;
  // Whole lower-case words only, never inside a token (links, addresses, code, blanks, words
  // joined to digits), so names, acronyms, numbers and stand-ins stay as they are.
  auto joins = [](char c) {
    // Characters that tie a word to its neighbour. A word right after one of them is left alone;
    // after a word, the full stop and colon need a closer look.
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string("[]_-/.@:`'").find(c) != std::string::npos;
  };
  std::string result;
  std::size_t i = 0;
  bool in_code = false;
  while (i < out.size()) {
    if (out[i] == '`') in_code = !in_code;
    // Whatever does not begin a lower-case word is copied one character at a time. Looking back
    // keeps the tail of a word from passing for a word: after the T of "Team", "eam" is copied
    // letter by letter.
    if (in_code || !std::islower(static_cast<unsigned char>(out[i])) ||
        (i > 0 && joins(out[i - 1]))) {
      result += out[i++];
      continue;
    }
    std::size_t j = i;
    while (j < out.size() && std::isalpha(static_cast<unsigned char>(out[j]))) ++j;
    const std::string word = out.substr(i, j - i);
    // A full stop or colon may simply end the clause, so it is judged by what follows it. "the
    // plan." becomes "the scheme.", while "plan.md" counts as dotted and "plan-b" as joined, and
    // both stay.
    const bool joined = j < out.size() && joins(out[j]) && out[j] != '.' && out[j] != ':';
    const bool dotted = j + 1 < out.size() && (out[j] == '.' || out[j] == ':') &&
                        std::isalnum(static_cast<unsigned char>(out[j + 1]));
    const auto synonym = synonyms().find(word);
    // The replacement goes straight to the result and is not looked up again, so "big" becomes
    // "large" and is not turned back by the entry for "large".
    result += synonym != synonyms().end() && !joined && !dotted ? synonym->second : word;
    i = j;
  }
  return result;
}

// Returns every passage under its id and in the given order, including those in which nothing
// changed.
Json rewrite(const std::vector<Passage>& passages) {
  Json list = Json::array();
  for (const auto& p : passages) {
    list.push_back({{"id", p.id}, {"text", replace_words(p.text, true)}});
  }
  return Json{{"passages", list}};
}

// With "Choose 2 different words" and "WORDS: daily, team, Rome, plan" this gives team and plan:
// "daily" has a two-word replacement and "Rome" is not in the table. The list is shorter than
// asked when too few candidates are known.
Json swaps(const std::string& user) {
  static const std::regex wanted(R"(^Choose (\d+) different words)");
  std::smatch m;
  // A request that names no number gets at most one swap.
  const std::size_t count = std::regex_search(user, m, wanted) ? std::stoul(m[1]) : 1;
  const auto words_at = user.find("\nWORDS: ");
  std::string words = words_at == std::string::npos ? "" : user.substr(words_at + 8);
  words = words.substr(0, words.find('\n'));
  Json list = Json::array();
  std::istringstream pieces(words);
  for (std::string word; std::getline(pieces, word, ',') && list.size() < count;) {
    // Drops the space after the comma. A piece of nothing but spaces becomes empty, is not in the
    // table and is skipped.
    word.erase(0, word.find_first_not_of(' '));
    const auto synonym = synonyms().find(word);
    if (synonym == synonyms().end() || synonym->second.find(' ') != std::string::npos) continue;
    list.push_back({{"word", word}, {"replacement", synonym->second}});
  }
  return Json{{"swaps", list}};
}

}  // namespace

// Chooses the answer by how the system prompt begins. Only detection needs the schema, to filter
// its kinds.
std::optional<Json> cleaner_answer(const std::string& prompt, const Json& schema) {
  const std::string system = system_prompt(prompt);
  const std::string user = user_prompt(prompt);
  const auto passages = passages_of(user);
  if (system.rfind("You find details in text", 0) == 0) return detect(user, passages, schema);
  if (system.rfind("You answer yes or no questions", 0) == 0) return confirm(user, passages);
  if (system.rfind("You protect companies", 0) == 0) return company(user, passages);
  // Both editor prompts share their first sentence, so the comparison has to reach into the second
  // to tell rewriting from word swaps.
  if (system.rfind("You are a careful editor. You rewrite", 0) == 0) return rewrite(passages);
  if (system.rfind("You are a careful editor. You answer", 0) == 0) return swaps(user);
  return std::nullopt;
}

}  // namespace standin
