/*
 * Pins down how accelerator texts are read, which texts are refused and with what exact message,
 * and how a parsed accelerator is written for a menu. The reading and refusing tests are tables
 * run through parse_accelerator, and each check prints its text so that a failing row can be told
 * from the rest.
 */
#include "app/shortcuts/accelerator.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

#include "core/base/errors.h"

namespace vantu::app {
namespace {

TEST(Accelerator, ReadsModifiersAndKeysWhateverTheirCase) {
  struct Case {
    const char* text;
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
  };
  // The rows also cover aliases giving the same modifier, spaces around the parts being ignored,
  // and "Enter" giving Key_Return.
  const Case cases[] = {
      {"Control+Shift+G", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_G},
      {"Control+Shift+Alt+G", Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, Qt::Key_G},
      {"command+shift+g", Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_G},
      {"Super+1", Qt::MetaModifier, Qt::Key_1},
      {"Cmd+Option+F13", Qt::MetaModifier | Qt::AltModifier, Qt::Key_F13},
      {"CommandOrControl+Space", Qt::ControlModifier, Qt::Key_Space},
      {"CmdOrCtrl+PageDown", Qt::ControlModifier, Qt::Key_PageDown},
      {" Ctrl + Enter ", Qt::ControlModifier, Qt::Key_Return},
      {"Shift+G", Qt::ShiftModifier, Qt::Key_G},
      {"Alt+\\", Qt::AltModifier, Qt::Key_Backslash},
      {"Alt+`", Qt::AltModifier, Qt::Key_QuoteLeft},
  };
  for (const Case& c : cases) {
    const Accelerator parsed = parse_accelerator(c.text);
    EXPECT_EQ(parsed.modifiers, c.modifiers) << c.text;
    EXPECT_EQ(parsed.key, c.key) << c.text;
  }
}

TEST(Accelerator, RefusesTextsItCannotRead) {
  // F0 and F36 lie just outside the accepted range F1 to F35, so these rows hold both of its ends.
  const std::pair<const char*, const char*> cases[] = {
      {"", "the shortcut is empty"},
      {"Command+", "the shortcut \"Command+\" has an empty part"},
      {"Command++G", "the shortcut \"Command++G\" has an empty part"},
      {"Hyper+G", "\"Hyper\" is not a modifier key"},
      {"Command+Shift", "the shortcut \"Command+Shift\" has no key after its modifiers"},
      {"Command+Shift+F100", "the key \"F100\" is not supported"},
      {"Control+F0", "the key \"F0\" is not supported"},
      {"Control+F36", "the key \"F36\" is not supported"},
      {"Control+Escape", "the key \"Escape\" is not supported"},
      {"G", "the shortcut \"G\" needs at least one modifier"},
  };
  for (const auto& [text, message] : cases) {
    try {
      parse_accelerator(text);
      // Reached only when nothing was thrown; without it an accepted text would pass unnoticed.
      ADD_FAILURE() << text << " was accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), message) << text;
    }
  }
}

TEST(Accelerator, KeySequenceIsWhatTheMenuShows) {
  // toString uses Qt's portable format by default, so the expected names don't depend on the
  // locale: Control comes out as "Ctrl" and Super as "Meta".
  EXPECT_EQ(key_sequence(parse_accelerator("Control+Shift+G")).toString(), "Ctrl+Shift+G");
  EXPECT_EQ(key_sequence(parse_accelerator("Super+Alt+Up")).toString(), "Meta+Alt+Up");
}

}  // namespace
}  // namespace vantu::app
