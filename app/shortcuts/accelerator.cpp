/*
 * Turns a shortcut text into Qt modifiers plus one key, and that pair into a key sequence. The
 * text is split at "+", the pieces before the last are looked up as modifiers, and the last is
 * read as a key. The checks run in a fixed order and the first to fail throws, so their order
 * decides which message the user gets.
 */
#include "app/shortcuts/accelerator.h"

#include <QStringList>
#include <optional>

#include "core/base/errors.h"

namespace vantu::app {
namespace {

// The value is a plain int so that one lookup serves both the modifier table and the key table.
struct Name {
  const char* text;
  int value;
};

constexpr Name kModifiers[] = {
    {"Command", Qt::MetaModifier},      {"Cmd", Qt::MetaModifier},
    {"Super", Qt::MetaModifier},        {"Control", Qt::ControlModifier},
    {"Ctrl", Qt::ControlModifier},      {"CommandOrControl", Qt::ControlModifier},
    {"CmdOrCtrl", Qt::ControlModifier}, {"Alt", Qt::AltModifier},
    {"Option", Qt::AltModifier},        {"Shift", Qt::ShiftModifier},
};

// "+" can't be listed, since the text is split at it before any lookup. "Enter" means the main
// Return key, not the keypad's Key_Enter.
constexpr Name kNamedKeys[] = {
    {"Space", Qt::Key_Space},       {"Enter", Qt::Key_Return},
    {"Tab", Qt::Key_Tab},           {"Backspace", Qt::Key_Backspace},
    {"Delete", Qt::Key_Delete},     {"Up", Qt::Key_Up},
    {"Down", Qt::Key_Down},         {"Left", Qt::Key_Left},
    {"Right", Qt::Key_Right},       {"Home", Qt::Key_Home},
    {"End", Qt::Key_End},           {"PageUp", Qt::Key_PageUp},
    {"PageDown", Qt::Key_PageDown}, {"-", Qt::Key_Minus},
    {"=", Qt::Key_Equal},           {",", Qt::Key_Comma},
    {".", Qt::Key_Period},          {"/", Qt::Key_Slash},
    {";", Qt::Key_Semicolon},       {"'", Qt::Key_Apostrophe},
    {"`", Qt::Key_QuoteLeft},       {"[", Qt::Key_BracketLeft},
    {"]", Qt::Key_BracketRight},    {"\\", Qt::Key_Backslash},
};

constexpr int kLastFunctionKey = 35;

std::optional<int> lookup(const Name* names, std::size_t count, const QString& piece) {
  for (std::size_t i = 0; i < count; ++i) {
    if (piece.compare(QLatin1String(names[i].text), Qt::CaseInsensitive) == 0)
      return names[i].value;
  }
  return std::nullopt;
}

std::optional<Qt::KeyboardModifier> modifier(const QString& piece) {
  const auto value = lookup(kModifiers, std::size(kModifiers), piece);
  if (!value) return std::nullopt;
  return static_cast<Qt::KeyboardModifier>(*value);
}

std::optional<Qt::Key> key(const QString& piece) {
  if (piece.size() == 1) {
    const QChar c = piece.at(0).toUpper();
    // Qt's codes for these keys equal the uppercase character codes, so "g" becomes 'G' and casts
    // straight to Key_G.
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<Qt::Key>(c.unicode());
  }
  if (piece.size() >= 2 && piece.size() <= 3 && piece.at(0).toUpper() == 'F') {
    bool digits = false;
    const int n = piece.mid(1).toInt(&digits);
    // toInt also accepts signs and blanks, so "F-1" or "F 5" would pass as numbers without the
    // digit tests.
    const bool plain = digits && piece.at(1).isDigit() && piece.back().isDigit();
    // Function keys have consecutive codes: F13 gives Key_F1 + 12.
    if (plain && n >= 1 && n <= kLastFunctionKey) return static_cast<Qt::Key>(Qt::Key_F1 + n - 1);
    if (plain) return std::nullopt;
  }
  const auto value = lookup(kNamedKeys, std::size(kNamedKeys), piece);
  if (!value) return std::nullopt;
  return static_cast<Qt::Key>(*value);
}

std::string quoted(const QString& text) { return "\"" + text.toStdString() + "\""; }

}  // namespace

Accelerator parse_accelerator(const QString& text) {
  QStringList pieces = text.split('+');
  for (QString& piece : pieces) piece = piece.trimmed();
  // Must precede the next check: an empty text splits into one empty piece and would be reported
  // as having an empty part.
  if (text.trimmed().isEmpty()) throw Error("the shortcut is empty");
  if (pieces.contains(QString()))
    throw Error("the shortcut " + quoted(text) + " has an empty part");

  Accelerator accelerator;
  // Stops before the last piece. Repeated or synonymous modifiers merge, so "Ctrl+Control+G"
  // equals "Ctrl+G".
  for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
    const auto mod = modifier(pieces[i]);
    if (!mod) throw Error(quoted(pieces[i]) + " is not a modifier key");
    accelerator.modifiers |= *mod;
  }
  const QString& last = pieces.back();
  // Without this check "Command+Shift" would be reported as an unsupported key "Shift".
  if (modifier(last))
    throw Error("the shortcut " + quoted(text) + " has no key after its modifiers");
  const auto pressed = key(last);
  if (!pressed) throw Error("the key " + quoted(last) + " is not supported");
  if (accelerator.modifiers == Qt::NoModifier) {
    throw Error("the shortcut " + quoted(text) + " needs at least one modifier");
  }
  accelerator.key = *pressed;
  return accelerator;
}

QKeySequence key_sequence(const Accelerator& accelerator) {
  return QKeySequence(QKeyCombination(accelerator.modifiers, accelerator.key));
}

}  // namespace vantu::app
