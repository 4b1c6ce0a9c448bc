/*
 * Pins the text shown for a shortcut where the modifiers are labelled Ctrl, Alt and Win, both
 * alone and inside the conflict banner.
 */
#include "app/engine.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

namespace vantu::app {
namespace {

TEST(Engine, AcceleratorTextsUseTheLabelsOfThisSystem) {
  // Command, Cmd and Super all become Win, and CmdOrCtrl becomes Ctrl. Spaces around a plus sign
  // are dropped, and the empty part in "Cmd++G" leaves no trace.
  const std::pair<const char*, const char*> cases[] = {
      {"Control+Shift+G", "Ctrl+Shift+G"},
      {"Command+Shift+Alt+G", "Win+Shift+Alt+G"},
      {"CmdOrCtrl+Option+Up", "Ctrl+Alt+\u2191"},
      {"Super + Escape", "Win+Esc"},
      {"Cmd++G", "Win+G"},
  };
  for (const auto& [accelerator, text] : cases) {
    EXPECT_EQ(accelerator_text(accelerator), QString::fromUtf8(text)) << accelerator;
  }
}

TEST(Engine, ConflictBannerNamesTheShortcuts) {
  const ShortcutConflict capture{"capture", "Control+Shift+G", "taken"};
  const ShortcutConflict collect{"collect", "Command+Shift+Alt+G", "taken"};
  // One conflict takes the singular "it", two are joined by "and" and take "them". The third
  // field, "taken", appears in neither text.
  EXPECT_EQ(conflict_banner({capture}),
            "Ctrl+Shift+G couldn't be registered, probably because another app uses it. Choose "
            "a different shortcut below.");
  EXPECT_EQ(conflict_banner({capture, collect}),
            "Ctrl+Shift+G and Win+Shift+Alt+G couldn't be registered, probably because another "
            "app uses them. Choose a different shortcut below.");
}

}  // namespace
}  // namespace vantu::app
