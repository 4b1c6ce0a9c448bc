// Look-alike characters chosen by the class of the token they stand in.
#include "tools/ocr/confusables.h"

#include <gtest/gtest.h>

namespace vantu_ocr {
namespace {

// A word spelled by its characters' readings: each character is its text, or its text and the
// engine's other readings after a colon, each with a confidence of 0.8 ("Q:0" is a Q that the
// engine also read as a zero).
Word word(const std::vector<std::string>& characters, int column = -1) {
  Word word;
  // Must be stored before the loop, which advances the parameter. A column of 0 or more makes
  // fix_word treat the word as monospace; the default of -1 makes it proportional text.
  word.column = column;
  int x = 0;
  for (const auto& character : characters) {
    Symbol symbol;
    symbol.box = {x, 0, 10, 20};
    x += 12;
    // The search starts at index 1, so a reading that is itself a colon is still taken as the
    // character. Without a separator, the substr below takes the whole string.
    const auto colon = character.find(':', 1);
    symbol.choices.push_back({character.substr(0, colon), 0.9f});
    if (colon != std::string::npos) {
      // Each byte after the colon becomes a reading of its own, so the other readings can only be
      // single-byte characters. Their 0.8 clears the relative thresholds of the code under test:
      // 0.4 and 0.5 of the chosen reading's 0.9 are 0.36 and 0.45.
      for (std::size_t i = colon + 1; i < character.size(); ++i) {
        symbol.choices.push_back({std::string(1, character[i]), 0.8f});
      }
    }
    if (column >= 0) symbol.column = column++;
    // The text must equal the first choices joined together; otherwise chars_of splits the text
    // itself and the other readings are lost.
    word.text += symbol.choices.front().text;
    word.symbols.push_back(symbol);
  }
  return word;
}

// The characters of a plain reading, without other readings.
std::vector<std::string> spelled(const std::string& text) {
  // With no other readings offered, a word built from this can change only by the rules of its
  // token's class, not by confidences.
  std::vector<std::string> characters;
  for (const char c : text) characters.emplace_back(1, c);
  return characters;
}

TEST(Confusables, ChoosesLookAlikesByTheTokensClass) {
  // A case is a whole row because neighbours matter: two sizes in the row turn "1.17" into "1.1T",
  // and a word at index 0 counts as the start of a sentence, where a capital stays.
  struct Case {
    const char* what;
    std::vector<Word> row;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a hash: zeros read as Q or @ and a one read as l",
       {word({"@:0", "b", "7", "e", "3", "d", "2"}), word({"a", "l", "Q:0", "e", "5", "b", "7"})},
       {"0b7e3d2", "a10e5b7"}},
      {"an at sign the engine did not also read as a zero stays",
       {word({"@", "b", "7", "e", "3", "d", "2"})},
       {"@b7e3d2"}},
      {"an address keeps its at sign",
       {word({"a", "n", "n", "a", "1", "@:0", "h", "o", "s", "t", ".", "o", "r", "g"})},
       {"anna1@host.org"}},
      {"device names",
       {word(spelled("/dev/sdal")), word(spelled("/dev/nvmeOnlp3")),
        word(spelled("/dev/nvme0nip1")), word(spelled("mmcblkOpl"))},
       {"/dev/sda1", "/dev/nvme0n1p3", "/dev/nvme0n1p1", "mmcblk0p1"}},
      {"words that only look like device names stay",
       {word(spelled("mdash")), word(spelled("loops"))},
       {"mdash", "loops"}},
      {"a permission string",
       {word(spelled("Lrwxrwxrwx")), word(spelled("-rwXr-Xr-x"))},
       {"lrwxrwxrwx", "-rwxr-xr-x"}},
      {"a size read without its unit, in a row of sizes",
       {word(spelled("1.8T")), word({"1", ".", "1", "7:T"}), word(spelled("640G"))},
       {"1.8T", "1.1T", "640G"}},
      {"a version number stays a number",
       {word(spelled("to")), word({"1", ".", "1", "7:T"})},
       {"to", "1.17"}},
      {"shortcut modifiers",
       {word(spelled("Ctri+O")), word(spelled("ctril+Shift+S")), word(spelled("Alt+F4"))},
       {"Ctrl+O", "Ctrl+Shift+S", "Alt+F4"}},
      {"a monospace word keeps symbols that spell it when its length changes",
       {word(spelled("Ctril+O"), 20)},
       {"Ctrl+O"}},
      {"a capital I read as l before a consonant, but not in commands",
       {word({"l:I", "m", "a", "g", "e"}), word({"l:I", "s", "b", "l", "k"}),
        word({"l:I", "m", "a", "g", "e"}, 0)},
       {"Image", "lsblk", "lmage"}},
      {"in code a capital in mid-line is a small letter the engine offered; in interface text "
       "it stays",
       {word(spelled("look"), 0), word({"L:l", "i", "k", "e"}, 5), word(spelled("Name")),
        word({"S:s", "i", "z", "e"})},
       {"look", "like", "Name", "Size"}},
  };
  for (const auto& c : cases) {
    // A copy, since the cases are const and the rows are changed in place.
    std::vector<TextLine> rows = {c.row};
    choose_confusables(rows);
    std::vector<std::string> texts;
    for (const auto& w : rows[0]) {
      // Collected before the skip below, so the text of a word without symbols is still compared.
      texts.push_back(w.text);
      if (w.symbols.empty()) continue;  // a word whose length changed keeps only its text
      std::string spelled_out;
      for (const auto& symbol : w.symbols) spelled_out += symbol.choices.front().text;
      EXPECT_EQ(spelled_out, w.text) << c.what << ": the symbols spell the text";
    }
    EXPECT_EQ(texts, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vantu_ocr
