// The check of a shortcut text before it is stored or registered: modifiers first, joined by "+",
// exactly one key last. Modifiers (case-sensitive): Command, Cmd, Control, Ctrl, Alt, Option,
// Shift, Super, CommandOrControl, CmdOrCtrl. Keys: one ASCII letter or digit; "F" and one or two
// digits; Space, Enter, Tab, Backspace, Delete, Up, Down, Left, Right, Home, End, PageUp,
// PageDown; or one of - = , . / ; ' ` [ ] \.
#pragma once

#include <QString>
#include <optional>

namespace vantu::store {

// What is wrong with the accelerator text, the first failing check's message, or nothing when it
// is valid. Pure.
std::optional<QString> validateAccelerator(const QString& accelerator);

}  // namespace vantu::store
