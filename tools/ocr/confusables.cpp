#include "tools/ocr/confusables.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <string_view>

namespace vantu_ocr {
namespace {

// One character of a word with the engine's readings, the chosen one first.
struct Char {
  std::string text;
  std::vector<Choice> choices;

  char ascii() const { return text.size() == 1 ? text[0] : '\0'; }
  float confidence() const { return choices.empty() ? 0 : choices.front().confidence; }
  // The engine's confidence in reading this character as c; 0 when it did not offer it.
  float confidence_of(char c) const {
    for (const auto& choice : choices) {
      if (choice.text.size() == 1 && choice.text[0] == c) return choice.confidence;
    }
    return 0;
  }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_alnum(char c) { return is_digit(c) || is_lower(c) || is_upper(c); }
bool is_hex_letter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The digit a look-alike letter stands for in a number, or '\0'.
char digit_for(char c) {
  switch (c) {
    case 'l':
    case 'I':
    case '|':
      return '1';
    case 'O':
    case 'o':
      return '0';
    default:
      return '\0';
  }
}

// The digit a character of the word stands for in a number, or '\0': a look-alike letter, or a
// zero the engine took for an at sign or a Q (the slashed or dotted zero of a terminal font) while
// offering the zero too.
char digit_for(const Char& c) {
  if (const char digit = digit_for(c.ascii())) return digit;
  const bool zero_like = c.ascii() == '@' || c.ascii() == 'Q' || c.text == "\u00AE";
  return zero_like && c.confidence_of('0') > 0 ? '0' : '\0';
}

std::vector<Char> chars_of(const Word& word) {
  std::vector<Char> chars;
  std::string spelled;
  for (const auto& symbol : word.symbols) {
    if (symbol.choices.empty()) return {};
    chars.push_back({symbol.choices.front().text, symbol.choices});
    spelled += symbol.choices.front().text;
  }
  if (!chars.empty() && spelled == word.text) return chars;
  chars.clear();
  for (std::size_t i = 0; i < word.text.size();) {
    std::size_t next = i + 1;
    while (next < word.text.size() && (static_cast<unsigned char>(word.text[next]) & 0xC0) == 0x80)
      ++next;
    chars.push_back({word.text.substr(i, next - i), {}});
    i = next;
  }
  return chars;
}

void set(Char& c, char to) {
  c.text = std::string(1, to);
  const auto found = std::find_if(c.choices.begin(), c.choices.end(),
                                  [&](const Choice& choice) { return choice.text == c.text; });
  if (found != c.choices.end()) {
    std::rotate(c.choices.begin(), found, found + 1);
  } else {
    c.choices.insert(c.choices.begin(), Choice{c.text, c.confidence()});
  }
}

// A permission string of a file listing: a type letter, then rwx three times (- where a right is
// missing; s, S, t or T for the special bits), perhaps an ACL or attribute mark.
bool fix_permissions(std::vector<Char>& chars) {
  if (chars.size() != 10 && chars.size() != 11) return false;
  std::string text;
  for (const auto& c : chars) text += c.ascii() ? c.ascii() : '?';
  if (text.size() == 11 && std::string_view(".+@").find(text[10]) == std::string_view::npos) {
    return false;
  }
  const auto small = [](char c) { return c == 'R' ? 'r' : c == 'W' ? 'w' : c == 'X' ? 'x' : c; };
  std::string fixed = text;
  fixed[0] = std::string_view("LI1|").find(text[0]) != std::string_view::npos ? 'l' : text[0];
  for (std::size_t i = 1; i < 10; ++i) fixed[i] = small(text[i]);
  if (std::string_view("-dlcbps").find(fixed[0]) == std::string_view::npos) return false;
  static constexpr std::string_view kRights[] = {"r-", "w-", "xsStT-"};
  int dashes = 0;
  for (std::size_t i = 1; i < 10; ++i) {
    if (kRights[(i - 1) % 3].find(fixed[i]) == std::string_view::npos) return false;
    dashes += fixed[i] == '-';
  }
  // "rwxrwxrwx" alone could be a word; a listing's type letter makes it one.
  if (dashes == 0 && fixed[0] != 'l' && fixed[0] != 'd' && fixed[0] != '-') return false;
  for (std::size_t i = 0; i < 10; ++i) {
    if (fixed[i] != text[i]) set(chars[i], fixed[i]);
  }
  return true;
}

// Whether the character belongs to a run of letters and digits: a letter or digit, or, before
// one of them and not after anything else, a zero read as an at sign (unless a dot follows, as in
// an address: anna@host.org).
bool in_run(const std::vector<Char>& chars, std::size_t i) {
  if (is_alnum(chars[i].ascii())) return true;
  if (i + 1 >= chars.size() || !digit_for(chars[i])) return false;
  if ((i > 0 && !is_alnum(chars[i - 1].ascii())) || !is_alnum(chars[i + 1].ascii())) return false;
  return std::none_of(chars.begin() + std::ptrdiff_t(i), chars.end(),
                      [](const Char& c) { return c.ascii() == '.'; });
}

// Runs of letters and digits within the word: [begin, end) pairs.
std::vector<std::pair<std::size_t, std::size_t>> runs_of(const std::vector<Char>& chars) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0; i < chars.size();) {
    if (!in_run(chars, i)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < chars.size() && in_run(chars, end)) ++end;
    runs.push_back({i, end});
    i = end;
  }
  return runs;
}

// A hexadecimal number: a hash of six or more characters with at least two digits, or anything
// after 0x. Its letters are all small or all capitals; look-alikes become digits.
bool fix_hex(std::vector<Char>& chars, std::size_t begin, std::size_t end) {
  std::size_t start = begin;
  bool prefixed = false;
  if (end - begin >= 3 && (chars[begin].ascii() == '0' || digit_for(chars[begin]) == '0') &&
      chars[begin + 1].ascii() == 'x') {
    prefixed = true;
    start = begin + 2;
  }
  if (!prefixed && end - begin < 6) return false;
  int digits = 0;
  bool small = false;
  bool capital = false;
  for (std::size_t i = start; i < end; ++i) {
    const char c = chars[i].ascii();
    if (is_digit(c)) {
      ++digits;
    } else if (is_hex_letter(c)) {
      (is_lower(c) ? small : capital) = true;
    } else if (!digit_for(chars[i])) {
      return false;
    }
  }
  if (small && capital) return false;
  if (!prefixed && digits < 2) return false;
  if (prefixed) set(chars[begin], '0');
  for (std::size_t i = start; i < end; ++i) {
    if (const char digit = digit_for(chars[i]); digit && !is_digit(chars[i].ascii())) {
      set(chars[i], digit);
    }
  }
  return true;
}

// A number of two or more characters, most of them digits: look-alikes become digits.
bool fix_number(std::vector<Char>& chars, std::size_t begin, std::size_t end) {
  if (end - begin < 2) return false;
  std::size_t digits = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = chars[i].ascii();
    if (is_digit(c)) {
      ++digits;
    } else if (!digit_for(chars[i])) {
      return false;
    }
  }
  if (digits * 2 < end - begin) return false;
  for (std::size_t i = begin; i < end; ++i) {
    if (!is_digit(chars[i].ascii())) set(chars[i], digit_for(chars[i]));
  }
  return true;
}

// An identifier that holds digits (nvme0n1p3, sda1, utf8): a look-alike becomes the digit when the
// engine gave the digit a fair share of its confidence, and a capital O among small letters and
// digits becomes a zero whenever the engine offered one.
void fix_identifier(std::vector<Char>& chars, std::size_t begin, std::size_t end) {
  bool digit = false;
  bool letter = false;
  for (std::size_t i = begin; i < end; ++i) {
    (is_digit(chars[i].ascii()) ? digit : letter) = true;
  }
  if (!digit || !letter) return;
  const auto small_or_digit = [&](std::size_t i) {
    return i >= begin && i < end && (is_lower(chars[i].ascii()) || is_digit(chars[i].ascii()));
  };
  for (std::size_t i = begin; i < end; ++i) {
    const char c = chars[i].ascii();
    const char to = digit_for(chars[i]);
    if (!to) continue;
    const float as_digit = chars[i].confidence_of(to);
    const bool likely = is_alnum(c) && as_digit > 0 && as_digit >= 0.4f * chars[i].confidence();
    const bool zero_among_small = (c == 'O' || !is_alnum(c)) && as_digit > 0 &&
                                  small_or_digit(i - 1) && small_or_digit(i + 1);
    if (likely || zero_among_small) set(chars[i], to);
  }
}

// A device name of the kernel (sda1, nvme0n1p3, mmcblk0p2, loop7): its numbers are digits, so a
// look-alike there (sdal, nvmeOnlp3, nvme0nip1) is the digit.
bool fix_device(std::vector<Char>& chars, std::size_t begin, std::size_t end) {
  // The parenthesised parts are the numbers.
  static const std::regex kDevices[] = {
      std::regex("(?:sd|hd|vd|xvd)[a-z](.+)"),
      std::regex("nvme(.+)n(.+?)(?:p(.+))?"),
      std::regex("mmcblk(.+?)(?:p(.+))?"),
      std::regex("(?:loop|nbd|md|sr)(.+)"),
  };
  std::string text;
  for (std::size_t i = begin; i < end; ++i) text += chars[i].ascii() ? chars[i].ascii() : '?';
  const auto as_digit = [](const Char& c) {
    if (is_digit(c.ascii())) return c.ascii();
    return c.ascii() == 'i' ? '1' : digit_for(c);
  };
  for (const auto& device : kDevices) {
    std::smatch match;
    if (!std::regex_match(text, match, device)) continue;
    for (std::size_t g = 1; g < match.size(); ++g) {
      if (!match[g].matched) continue;
      for (auto k = std::size_t(match.position(g));
           k < std::size_t(match.position(g) + match.length(g)); ++k) {
        if (!as_digit(chars[begin + k])) return false;
      }
    }
    for (std::size_t g = 1; g < match.size(); ++g) {
      if (!match[g].matched) continue;
      for (auto k = std::size_t(match.position(g));
           k < std::size_t(match.position(g) + match.length(g)); ++k) {
        Char& c = chars[begin + k];
        if (!is_digit(c.ascii())) set(c, as_digit(c));
      }
    }
    return true;
  }
  return false;
}

// A small word read with a capital first letter in the middle of a sentence or of code: the small
// letter when the engine gave it at least half the confidence.
void fix_case(std::vector<Char>& chars, std::size_t begin, std::size_t end) {
  if (end - begin < 3 || !is_upper(chars[begin].ascii())) return;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (!is_lower(chars[i].ascii())) return;
  }
  const Char& first = chars[begin];
  char best = '\0';
  float best_confidence = 0;
  for (const auto& choice : first.choices) {
    if (choice.text.size() == 1 && is_lower(choice.text[0]) &&
        choice.confidence > best_confidence) {
      best = choice.text[0];
      best_confidence = choice.confidence;
    }
  }
  if (best && best_confidence >= 0.5f * first.confidence()) set(chars[begin], best);
}

// A word of proportional text that starts with a small l where no word of the languages read
// has one, before a consonant (lmage, lnstall): the capital I the engine offered. Commands that
// do start so (ls, lsblk, lvm) keep their l.
void fix_initial_i(std::vector<Char>& chars) {
  if (chars.size() < 4 || chars[0].ascii() != 'l' || chars[0].confidence_of('I') <= 0) return;
  if (std::string_view("bcdfghjkmnpqrtwxz").find(chars[1].ascii()) == std::string_view::npos) {
    return;
  }
  for (std::size_t i = 2; i < chars.size(); ++i) {
    if (!is_lower(chars[i].ascii())) return;
  }
  set(chars[0], 'I');
}

// The canonical spelling of a key name, for comparing readings: small letters, the look-alikes
// of l and o as those, and a doubled l as one.
std::string key_shape(const std::string& name) {
  std::string shape;
  for (const char c : name) {
    char k = char(std::tolower(static_cast<unsigned char>(c)));
    if (std::string_view("i1|!").find(k) != std::string_view::npos) k = 'l';
    if (k == '0') k = 'o';
    if (k == 'l' && !shape.empty() && shape.back() == 'l') continue;
    shape += k;
  }
  return shape;
}

// A keyboard shortcut (Ctrl+Shift+S): the modifiers before the key are the closed set of their
// names, so a reading that differs only in look-alikes (Ctri, ctril) is that name.
bool fix_shortcut(std::vector<Char>& chars) {
  static const std::string_view kModifiers[] = {"Ctrl", "Alt", "Shift", "Super", "Meta", "Cmd"};
  std::string text;
  for (const auto& c : chars) text += c.ascii() ? c.ascii() : '?';
  if (text.find('+') == std::string::npos || text.front() == '+') return false;
  std::vector<Char> fixed;
  bool changed = false;
  std::size_t start = 0;
  for (std::size_t plus = text.find('+'); plus != std::string::npos && plus + 1 < text.size();
       start = plus + 1, plus = text.find('+', start)) {
    const std::string part = text.substr(start, plus - start);
    const auto name = std::find_if(
        std::begin(kModifiers), std::end(kModifiers),
        [&](std::string_view m) { return key_shape(part) == key_shape(std::string(m)); });
    if (name == std::end(kModifiers)) return false;
    if (part != *name) changed = true;
    for (std::size_t k = 0; k < name->size(); ++k) {
      // The reading's own character where it is right, with its confidences.
      Char c = k < part.size() ? chars[start + k] : Char{};
      if (c.text != std::string(1, (*name)[k])) set(c, (*name)[k]);
      fixed.push_back(std::move(c));
    }
    fixed.push_back(chars[plus]);
  }
  if (!changed) return false;
  fixed.insert(fixed.end(), chars.begin() + std::ptrdiff_t(start), chars.end());
  chars = std::move(fixed);
  return true;
}

// Whether the word begins a sentence or a line, where a capital is expected.
bool starts_sentence(const TextLine& row, std::size_t index) {
  if (index == 0) return true;
  const std::string& before = row[index - 1].text;
  return before.empty() ||
         std::string_view(".!?:;\"").find(before.back()) != std::string_view::npos;
}

// A size with its unit (1.8T, 640G, 12K, 3.5MB), as a listing of disks or files gives them.
bool is_size(const std::string& text) {
  static const std::regex kSize("[0-9]+(?:[.,][0-9]+)?[KMGTPE](?:i?B)?");
  return std::regex_match(text, kSize);
}

// A number whose last character the engine also read as a unit letter, in a row of sizes: the
// unit (1.1T read 1.17, 468G read 4686).
void fix_unit(std::vector<Char>& chars) {
  static const std::regex kNumber("[0-9]+(?:[.,][0-9]+)?[0-9]");
  std::string text;
  for (const auto& c : chars) text += c.ascii() ? c.ascii() : '?';
  if (!std::regex_match(text, kNumber)) return;
  Char& last = chars.back();
  char unit = '\0';
  float best = 0.5f;
  for (const auto& choice : last.choices) {
    if (choice.text.size() == 1 &&
        std::string_view("KMGTPE").find(choice.text[0]) != std::string_view::npos &&
        choice.confidence >= best) {
      unit = choice.text[0];
      best = choice.confidence;
    }
  }
  if (unit) set(last, unit);
}

void fix_word(Word& word, bool sentence_start, bool among_sizes) {
  std::vector<Char> chars = chars_of(word);
  if (chars.empty()) return;
  const bool monospace = word.column >= 0;
  if (among_sizes) fix_unit(chars);
  if (chars.size() == 1 && chars[0].ascii() == 'l') {
    // A small l alone is no word in any language read here; it is a one in a listing's column.
    set(chars[0], '1');
  } else if (fix_shortcut(chars)) {
  } else if (!fix_permissions(chars)) {
    if (!monospace) fix_initial_i(chars);
    for (const auto& [begin, end] : runs_of(chars)) {
      if (fix_device(chars, begin, end) || fix_hex(chars, begin, end) ||
          fix_number(chars, begin, end)) {
        continue;
      }
      fix_identifier(chars, begin, end);
      // Interface text is full of capitals in mid-line (Save Changes, a table's Size column);
      // in code a capital after a small letter's place is a misreading (look Like).
      if (monospace && begin == 0 && !sentence_start) fix_case(chars, begin, end);
    }
  }
  std::string text;
  for (const auto& c : chars) text += c.text;
  if (text == word.text) return;
  word.text = text;
  if (word.symbols.size() == chars.size()) {
    for (std::size_t i = 0; i < chars.size(); ++i) word.symbols[i].choices = chars[i].choices;
  } else if (monospace) {
    // A modifier read with a character too many (Ctril): the characters left take the columns
    // from the first on.
    std::vector<Symbol> symbols;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      Symbol symbol = i < word.symbols.size() ? word.symbols[i] : word.symbols.back();
      symbol.choices = chars[i].choices;
      symbol.column = word.symbols.front().column + int(i);
      symbols.push_back(std::move(symbol));
    }
    word.symbols = std::move(symbols);
  } else {
    word.symbols.clear();
  }
}

}  // namespace

void choose_confusables(std::vector<TextLine>& rows) {
  for (auto& row : rows) {
    const auto sizes =
        std::count_if(row.begin(), row.end(), [](const Word& word) { return is_size(word.text); });
    for (std::size_t i = 0; i < row.size(); ++i) {
      fix_word(row[i], starts_sentence(row, i), sizes >= 2);
    }
  }
}

}  // namespace vantu_ocr
