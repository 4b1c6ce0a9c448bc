/*
 * Runs validateAccelerator over one table that pairs each text with the message it must give, or
 * nullptr when the text is valid.
 */
#include "core/store/accelerator_check.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

namespace vantu::store {
namespace {

constexpr char kTooFew[] = "Use at least one modifier and a key, for example Command+Shift+G";
constexpr char kUnknownModifier[] = "Unknown modifier. Use Command, Control, Alt, Option or Shift";
constexpr char kNoKey[] = "Add a key after the modifiers";

TEST(ValidateAccelerator, FirstFailingCheckGivesTheMessage) {
  // The order of the checks shows in texts with an empty piece: "Command++G" gets the too-few
  // message, not the unknown-modifier one. "Command+Shift" is made of modifiers alone, so it asks
  // for a key.
  const std::pair<const char*, const char*> cases[] = {
      {"Shift+G", nullptr},
      {"Control+Shift+G", nullptr},
      {" Control + Alt + F13 ", nullptr},
      {"CommandOrControl+PageDown", nullptr},
      {"Super+\\", nullptr},
      {"Ctrl+`", nullptr},
      {"G", kTooFew},
      {"", kTooFew},
      {"Command+", kTooFew},
      {"Command++G", kTooFew},
      {"Hyper+G", kUnknownModifier},
      {"control+G", kUnknownModifier},
      {"G+Shift+H", kUnknownModifier},
      {"Command+Shift", kNoKey},
      {"Command+Shift+F100", "Key \"F100\" is not supported"},
      {"Control+Escape", "Key \"Escape\" is not supported"},
      {"Control+\u00e9", "Key \"\u00e9\" is not supported"},
  };
  for (const auto& [text, message] : cases) {
    const auto problem = validateAccelerator(QString::fromUtf8(text));
    if (message) {
      EXPECT_EQ(problem, QString::fromUtf8(message)) << text;
    } else {
      EXPECT_EQ(problem, std::nullopt) << text;
    }
  }
}

}  // namespace
}  // namespace vantu::store
