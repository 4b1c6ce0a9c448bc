/*
 * Splits a shortcut text at "+" and runs checks in a fixed order, stopping at the first that
 * fails. Empty pieces are ruled out first, so the later steps can take the last piece as the key
 * and the rest as modifiers.
 */
#include "core/store/accelerator_check.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace vantu::store {
namespace {

bool is_modifier(const QString& piece) {
  static const QStringList kModifiers = {
      "Command", "Cmd",   "Control",          "Ctrl",     "Alt", "Option",
      "Shift",   "Super", "CommandOrControl", "CmdOrCtrl"};
  return kModifiers.contains(piece);
}

bool is_key(const QString& piece) {
  static const QStringList kNamedKeys = {"Space", "Enter",  "Tab",     "Backspace", "Delete",
                                         "Up",    "Down",   "Left",    "Right",     "Home",
                                         "End",   "PageUp", "PageDown"};
  // The anchors make the whole piece match: F13 passes, F100 does not.
  static const QRegularExpression kSingle(R"(^[A-Za-z0-9\-=,./;'`\[\]\\]$|^F[0-9]{1,2}$)");
  return kNamedKeys.contains(piece) || kSingle.match(piece).hasMatch();
}

}  // namespace

std::optional<QString> validateAccelerator(const QString& accelerator) {
  QStringList pieces = accelerator.split('+');
  for (QString& piece : pieces) piece = piece.trimmed();
  if (pieces.size() < 2 || std::any_of(pieces.begin(), pieces.end(),
                                       [](const QString& piece) { return piece.isEmpty(); })) {
    return QStringLiteral("Use at least one modifier and a key, for example Command+Shift+G");
  }
  // At least two pieces are left here, so taking the key off leaves one or more modifiers to
  // check.
  const QString key = pieces.takeLast();
  if (!std::all_of(pieces.begin(), pieces.end(), is_modifier)) {
    return QStringLiteral("Unknown modifier. Use Command, Control, Alt, Option or Shift");
  }
  // Must come before is_key, which would report "Shift" as an unsupported key.
  if (is_modifier(key)) return QStringLiteral("Add a key after the modifiers");
  if (!is_key(key)) return QStringLiteral("Key \"%1\" is not supported").arg(key);
  return std::nullopt;
}

}  // namespace vantu::store
