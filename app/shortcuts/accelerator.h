// The texts of global shortcuts ("Control+Shift+G"): modifier names and one key joined by "+",
// modifiers first. Names are read without regard to case. Command, Cmd and Super mean the Super
// key; Control, Ctrl, CommandOrControl and CmdOrCtrl the Control key; Alt and Option the Alt key.
// Keys: a letter or digit, F1 to F35, Space, Enter, Tab, Backspace, Delete, Up, Down, Left, Right,
// Home, End, PageUp, PageDown, and - = , . / ; ' ` [ ] \.
#pragma once

#include <QKeySequence>
#include <QString>
#include <Qt>

namespace vantu::app {

struct Accelerator {
  Qt::KeyboardModifiers modifiers;  // of Control, Shift, Alt and Meta (the Super key)
  Qt::Key key = Qt::Key_unknown;

  bool operator==(const Accelerator&) const = default;
};

// Reads an accelerator text. Throws Error with a message saying what is wrong with it (an empty
// part, an unknown modifier, no key, a key that is not supported, no modifier at all). Pure.
Accelerator parse_accelerator(const QString& text);

// The key sequence a menu shows beside an item for this accelerator.
QKeySequence key_sequence(const Accelerator& accelerator);

}  // namespace vantu::app
