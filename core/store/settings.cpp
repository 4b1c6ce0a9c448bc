/*
 * Moves settings between the text rows of the settings table, the typed structs and JSON. Reading
 * is lenient: loadSettings and the read functions turn a stored value they cannot use into a
 * default or into nothing. setting_value_from_text is strict and throws an Error that names the
 * accepted values. Its JSON result is what saveSetting takes, which encodes it as text and writes
 * the row. saveSetting itself judges shortcuts only, so other values have to be checked before
 * they reach it.
 */
#include "core/store/settings.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "core/base/errors.h"
#include "core/base/text.h"
#include "core/ocr/languages.h"
#include "core/store/accelerator_check.h"

namespace vantu::store {
namespace {

using json::Json;

// Stands in for a stored value that is not one of the choices; without a stored row the default of
// Settings applies.
constexpr int kDefaultRetentionDays = 30;

std::optional<int> parse_retention(const QString& text) {
  bool ok = false;
  // Parsed as a floating-point number, so "30.0" and " 30 " both give 30, while "30.5" equals no
  // choice and is refused. The choices are small whole numbers, which makes the exact comparison
  // below reliable.
  const double days = text::trimmed(text).toDouble(&ok);
  if (!ok) return std::nullopt;
  for (const int choice : kRetentionChoices) {
    if (days == choice) return choice;
  }
  return std::nullopt;
}

// The value goes in as it is given, so callers that pass a text add the quotes themselves.
std::string not_a_retention_choice(const std::string& value) {
  return value + " is not a retention choice. Use 7, 30, 90 or 0 (forever).";
}

// The pieces of a comma-separated list, trimmed; empty pieces kept so callers can tell.
QStringList list_pieces(const QString& text) {
  QStringList pieces = text.split(u',');
  for (QString& piece : pieces) piece = text::trimmed(piece);
  return pieces;
}

// The catalogue ids among the pieces, in catalogue order, each once.
QStringList known_cleaners(const QStringList& pieces) {
  QStringList cleaners;
  // Walking the catalogue instead of the pieces gives the fixed order and drops repeats:
  // "tone,tone" yields one tone.
  for (const std::string_view id : kCleanerIds) {
    const QString name = QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
    if (pieces.contains(name)) cleaners << name;
  }
  return cleaners;
}

// The pieces of a list of languages, which may also be joined with plus signs as the engine
// writes them ("deu+eng").
QStringList language_list_pieces(const QString& text) {
  // Works on a copy because replace changes the string in place. "deu+eng,fra" gives deu, eng and
  // fra.
  return list_pieces(QString(text).replace(u'+', u','));
}

// The language codes of a stored list, each once, in their order; pieces that cannot be codes
// vanish.
QStringList language_pieces(const QString& text) {
  QStringList codes;
  for (const QString& piece : language_list_pieces(text)) {
    if (ocr::is_language_code(piece) && !codes.contains(piece)) codes << piece;
  }
  return codes;
}

// Compares exactly: other letter case or surrounding spaces do not match.
bool is_keep_choice(const QString& text) {
  return std::ranges::find(kKeepModelLoadedChoices, text.toStdString()) !=
         kKeepModelLoadedChoices.end();
}

bool is_appearance_choice(const QString& text) {
  return std::ranges::find(kAppearanceChoices, text.toStdString()) != kAppearanceChoices.end();
}

// All or nothing: one missing or non-numeric field discards the whole region, so a caller never
// gets a half-filled one.
std::optional<LastRegion> region_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  LastRegion region;
  // Each key is paired with a pointer into region, so the loop fills the struct directly.
  const std::pair<const char*, double*> fields[] = {
      {"x", &region.x}, {"y", &region.y},         {"w", &region.w},
      {"h", &region.h}, {"viewW", &region.viewW}, {"viewH", &region.viewH}};
  for (const auto& [key, field] : fields) {
    const auto found = value.find(key);
    if (found == value.end() || !found->is_number()) return std::nullopt;
    *field = found->get<double>();
    // An infinite x, for one, could pass the comparisons in regionFits without being a place on
    // any view.
    if (!std::isfinite(*field)) return std::nullopt;
  }
  return region;
}

constexpr std::array<std::string_view, 4> kAutoCopyOutcomes = {"copied", "cleaning", "clipboard",
                                                               "error"};

// id and auto are required. message may be absent or null, which leaves it unset, but any other
// type that is not a text discards the whole value.
std::optional<LastAutoCopy> auto_copy_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto id = value.find("id");
  const auto outcome = value.find("auto");
  const auto message = value.find("message");
  if (id == value.end() || !id->is_number_integer()) return std::nullopt;
  if (outcome == value.end() || !outcome->is_string()) return std::nullopt;
  // get_ref needs a string, so the type check above has to come first.
  if (std::ranges::find(kAutoCopyOutcomes, outcome->get_ref<const std::string&>()) ==
      kAutoCopyOutcomes.end()) {
    return std::nullopt;
  }
  LastAutoCopy last;
  last.id = id->get<std::int64_t>();
  last.outcome = QString::fromStdString(outcome->get<std::string>());
  if (message != value.end() && !message->is_null()) {
    if (!message->is_string()) return std::nullopt;
    last.message = QString::fromStdString(message->get<std::string>());
  }
  return last;
}

// Remembered state as stored: parsed JSON, or null when missing or not JSON.
Json read_state(Database& db, const QString& key) {
  // Outside the try on purpose of scope: a database error reaches the caller, and only unreadable
  // JSON counts as missing. The null returned then is no object, so the two parsers above turn it
  // into nullopt.
  const std::optional<QString> stored = readSetting(db, key);
  if (!stored) return nullptr;
  try {
    return json::parse(stored->toStdString());
  } catch (const Error&) {
    return nullptr;
  }
}

Json json_or_refuse(const QString& text, const std::string& refusal) {
  try {
    return json::parse(text.toStdString());
  } catch (const Error&) {
    // Replaces the parser's message with one that describes the expected shape.
    throw Error(refusal);
  }
}

bool boolean_or_refuse(const QString& text) {
  // Nothing but these two spellings is accepted; "True" or "1" is refused.
  if (text == "true") return true;
  if (text == "false") return false;
  throw Error("\"" + text.toStdString() + "\" is not a boolean. Use true or false.");
}

}  // namespace

// Any system other than "macos" gets the Control shortcuts. The languages depend on what is
// installed at the time of the call.
Settings default_settings(std::string_view os) {
  Settings settings;
  const bool mac = os == "macos";
  settings.captureShortcut = mac ? "Command+Shift+G" : "Control+Shift+G";
  settings.collectShortcut = mac ? "Command+Shift+Alt+G" : "Control+Shift+Alt+G";
  settings.recognitionLanguages = ocr::default_languages(ocr::installed_languages());
  return settings;
}

Settings loadSettings(Database& db, std::string_view os) {
  // One query fetches every row, and the lookups below then work on the map.
  std::map<QString, QString> stored;
  QSqlQuery rows = db.query("SELECT key, value FROM settings");
  while (rows.next()) stored[rows.value(0).toString()] = rows.value(1).toString();
  // nullopt means that no row exists, which keeps the default; a stored empty text is a value of
  // its own.
  const auto value = [&](const char* key) -> std::optional<QString> {
    const auto found = stored.find(QString::fromLatin1(key));
    if (found == stored.end()) return std::nullopt;
    return found->second;
  };

  Settings settings = default_settings(os);
  if (const auto shortcut = value(kCaptureShortcutKey)) settings.captureShortcut = *shortcut;
  if (const auto shortcut = value(kCollectShortcutKey)) settings.collectShortcut = *shortcut;
  if (const auto format = value(kDefaultFormatKey)) {
    // An unknown format falls back to plain.
    settings.defaultFormat =
        structure::parse_format(format->toStdString()).value_or(structure::Format::Plain);
  }
  if (const auto days = value(kRetentionDaysKey)) {
    settings.retentionDays = parse_retention(*days).value_or(kDefaultRetentionDays);
  }
  // A missing row compares unequal to "true", so it gives false like any other text.
  settings.launchAtLogin = value(kLaunchAtLoginKey) == QStringLiteral("true");
  if (const auto cleaners = value(kCleanersKey)) {
    // A stored empty text means that no cleaners are chosen, and ids the catalogue does not have
    // are dropped.
    settings.cleaners = known_cleaners(list_pieces(*cleaners));
  }
  if (const auto languages = value(kRecognitionLanguagesKey)) {
    settings.recognitionLanguages =
        ocr::usable_languages(language_pieces(*languages), ocr::installed_languages());
  }
  // An unknown value is passed over, which leaves the default in place; the same goes for
  // keepModelLoaded.
  if (const auto appearance = value(kAppearanceKey);
      appearance && is_appearance_choice(*appearance)) {
    settings.appearance = *appearance;
  }
  if (const auto keep = value(kKeepModelLoadedKey); keep && is_keep_choice(*keep)) {
    settings.keepModelLoaded = *keep;
  }
  return settings;
}

// Reads the one row it needs instead of loading all settings, and still gives an answer when the
// store throws.
QStringList recognition_languages(Database& db) {
  const QStringList installed = ocr::installed_languages();
  try {
    const std::optional<QString> stored = readSetting(db, kRecognitionLanguagesKey);
    if (stored) return ocr::usable_languages(language_pieces(*stored), installed);
  } catch (const Error&) {
    // Falls through to the default: an unreadable store must not stop recognition.
  }
  return ocr::default_languages(installed);
}

Json to_json(const Settings& settings) {
  Json cleaners = Json::array();
  for (const QString& id : settings.cleaners) cleaners.push_back(id.toStdString());
  Json languages = Json::array();
  for (const QString& code : settings.recognitionLanguages) languages.push_back(code.toStdString());
  return Json{{"captureShortcut", settings.captureShortcut.toStdString()},
              {"collectShortcut", settings.collectShortcut.toStdString()},
              {"defaultFormat", structure::format_name(settings.defaultFormat)},
              {"retentionDays", settings.retentionDays},
              {"launchAtLogin", settings.launchAtLogin},
              {"cleaners", cleaners},
              {"recognitionLanguages", languages},
              {"appearance", settings.appearance.toStdString()},
              {"keepModelLoaded", settings.keepModelLoaded.toStdString()}};
}

// The inverse of what loadSettings and the read functions parse. Strings are stored bare, without
// JSON quotes, and lists as comma-separated items, so an item must not contain a comma:
// ["deu","eng"] becomes deu,eng.
QString encode_setting_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
      return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
      return QString::number(value.get<std::int64_t>());
    // Handled apart from signed integers, because a value above the signed 64-bit range would
    // change if it were read as one.
    case Json::value_t::number_unsigned:
      return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return QString::fromStdString(json::format_number(value.get<double>()));
    case Json::value_t::array: {
      QStringList items;
      for (const Json& item : value) items << encode_setting_value(item);
      // An empty array gives an empty text, which still makes a row and so differs from a setting
      // that was never saved.
      return items.join(u',');
    }
    // Objects, such as the last region, are stored as JSON text for read_state to parse.
    default:
      return QString::fromStdString(json::dump(value));
  }
}

void saveSetting(Database& db, const QString& key, const Json& value) {
  // A shortcut that cannot be registered must never reach the store.
  if (key == kCaptureShortcutKey || key == kCollectShortcutKey) {
    if (!value.is_string()) throw Error("A shortcut is a text such as Control+Shift+G");
    const auto problem = validateAccelerator(QString::fromStdString(value.get<std::string>()));
    // validateAccelerator gives the description of a problem, or nothing when the shortcut is
    // acceptable; the row is written only after that.
    if (problem) throw Error(problem->toStdString());
  }
  // Inserts or overwrites in one statement, so no separate check for an existing row is needed. It
  // relies on key being the primary key. The key is stored as given; check_setting_key is a
  // separate call.
  db.execute(
      "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
      "excluded.value",
      {key, encode_setting_value(value)});
}

// nullopt stands for no row, as opposed to a row with an empty value. Database errors are thrown.
std::optional<QString> readSetting(Database& db, const QString& key) {
  QSqlQuery rows = db.query("SELECT value FROM settings WHERE key = ?", {key});
  if (!rows.next()) return std::nullopt;
  return rows.value(0).toString();
}

// nullopt means no time limit and must not be confused with zero, which "never" gives. "5m" has no
// line of its own: it shares the final 5 minutes with every unknown text.
std::optional<std::chrono::milliseconds> keep_model_loaded_time(const QString& choice) {
  using std::chrono::minutes;
  if (choice == QLatin1String("1m")) return minutes(1);
  if (choice == QLatin1String("30m")) return minutes(30);
  if (choice == QLatin1String("quit")) return std::nullopt;
  if (choice == QLatin1String("never")) return minutes(0);
  return minutes(5);
}

// The counterpart of parse_retention for a value that is already a number: 30 passes, 14 throws.
void check_retention_days(std::int64_t days) {
  for (const int choice : kRetentionChoices) {
    if (days == choice) return;
  }
  throw Error(not_a_retention_choice(std::to_string(days)));
}

namespace {

// The cleaners named in `text`, separated by commas, in their order of work.
Json cleaners_from_text(const QString& text) {
  const QStringList pieces = list_pieces(text);
  for (const QString& piece : pieces) {
    // Empty pieces are let through, so a trailing comma does no harm and an empty text means no
    // cleaners. A single unknown name refuses the whole list.
    if (!piece.isEmpty() && known_cleaners({piece}).isEmpty()) {
      throw Error("\"" + piece.toStdString() +
                  "\" is not a cleaner. Use secrets, personal, company, tone or reword, "
                  "separated by commas.");
    }
  }
  Json ids = Json::array();
  for (const QString& id : known_cleaners(pieces)) ids.push_back(id.toStdString());
  return ids;
}

// The installed recognition languages named in `text`, separated by commas, each once.
Json languages_from_text(const QString& text) {
  const QStringList installed = ocr::installed_languages();
  Json codes = Json::array();
  for (const QString& piece : language_list_pieces(text)) {
    if (piece.isEmpty()) continue;
    // Stricter than loading: a code that is not installed is an error here instead of being left
    // out quietly.
    if (!installed.contains(piece)) {
      throw Error("\"" + piece.toStdString() + "\" is not an installed recognition language. " +
                  "Installed: " + installed.join(", ").toStdString() + ". " +
                  ocr::kAddLanguageHint + ".");
    }
    // Keeps the order in which the languages were named: "eng,deu,eng" gives eng, deu.
    if (std::find(codes.begin(), codes.end(), piece.toStdString()) == codes.end()) {
      codes.push_back(piece.toStdString());
    }
  }
  // Unlike the cleaners, this list may not end up empty, so "" or "," is refused.
  if (codes.empty()) {
    throw Error("Name at least one recognition language, separated by commas. Installed: " +
                installed.join(", ").toStdString() + ".");
  }
  return codes;
}

}  // namespace

Json setting_value_from_text(const QString& key, const QString& text) {
  // Has to come first: it rules out unknown keys, which is why the end of the function can assume
  // a single key. A new entry in kSettingKeys needs its own branch before that point.
  check_setting_key(key);
  const std::string quoted = "\"" + text.toStdString() + "\"";
  // Passed on without a check, since saveSetting validates shortcuts before writing.
  if (key == kCaptureShortcutKey || key == kCollectShortcutKey) return text.toStdString();
  if (key == kDefaultFormatKey) {
    if (!structure::parse_format(text.toStdString())) {
      throw Error(quoted + " is not a format. Use plain, rich, markdown or visual.");
    }
    return text.toStdString();
  }
  if (key == kRetentionDaysKey) {
    const std::optional<int> days = parse_retention(text);
    if (!days) throw Error(not_a_retention_choice(quoted));
    // Returned as a number, so the text "30.0" is saved as 30.
    return *days;
  }
  if (key == kLaunchAtLoginKey || key == kOnboardedKey) return boolean_or_refuse(text);
  if (key == kAppearanceKey) {
    if (!is_appearance_choice(text)) {
      throw Error(quoted + " is not an appearance. Use system, light or dark.");
    }
    return text.toStdString();
  }
  if (key == kKeepModelLoadedKey) {
    if (!is_keep_choice(text)) {
      throw Error(quoted +
                  " is not a time to keep the model loaded. Use 1m, 5m, 30m, quit or never.");
    }
    return text.toStdString();
  }
  if (key == kCleanersKey) return cleaners_from_text(text);
  if (key == kRecognitionLanguagesKey) return languages_from_text(text);
  if (key == kLastRegionKey) {
    const std::string refusal =
        "A region is a JSON object with the numbers x, y, w, h, viewW and viewH.";
    // Broken JSON and JSON of the wrong shape end in the same message.
    const std::optional<LastRegion> region = region_from_json(json_or_refuse(text, refusal));
    if (!region) throw Error(refusal);
    // Built anew from the parsed struct, so extra keys in the text are not stored.
    return to_json(*region);
  }
  // The one key left: lastAutoCopy.
  const std::string refusal =
      "An automatic-copy outcome is a JSON object with id (a capture id), auto (copied, "
      "cleaning, clipboard or error) and message (a text or null).";
  const std::optional<LastAutoCopy> last = auto_copy_from_json(json_or_refuse(text, refusal));
  if (!last) throw Error(refusal);
  return to_json(*last);
}

void check_setting_key(const QString& key) {
  std::string known;
  for (const std::string_view name : kSettingKeys) {
    if (key == QLatin1StringView(name.data(), static_cast<qsizetype>(name.size()))) return;
    // Collects the names while searching, so the list is complete by the time the loop ends
    // without a match and the error needs it.
    known += (known.empty() ? "" : ", ") + std::string(name);
  }
  throw Error("Unknown setting \"" + key.toStdString() + "\". Settings: " + known + ".");
}

Json to_json(const LastRegion& region) {
  return Json{{"x", region.x}, {"y", region.y},         {"w", region.w},
              {"h", region.h}, {"viewW", region.viewW}, {"viewH", region.viewH}};
}

// Gives nullopt both when no region was saved and when the saved text cannot be used.
std::optional<LastRegion> readLastRegion(Database& db) {
  return region_from_json(read_state(db, kLastRegionKey));
}

// The view may differ by less than 2 in each direction from the one the region was drawn on. With
// viewW 1920, a width of 1919 is accepted and 1918 is not. The right and bottom edges are held to
// the new size without tolerance: x 1900 and w 20 reach 1920, which no longer fits in 1919.
bool regionFits(const LastRegion& region, double width, double height) {
  return std::abs(width - region.viewW) < 2 && std::abs(height - region.viewH) < 2 &&
         region.x + region.w <= width && region.y + region.h <= height;
}

Json to_json(const LastAutoCopy& last) {
  // message is written as null when unset, which auto_copy_from_json reads back as unset.
  return Json{{"id", last.id},
              {"auto", last.outcome.toStdString()},
              {"message", last.message ? Json(last.message->toStdString()) : Json(nullptr)}};
}

std::optional<LastAutoCopy> read_last_auto_copy(Database& db) {
  return auto_copy_from_json(read_state(db, kLastAutoCopyKey));
}

bool read_onboarded(Database& db) {
  // False until "true" has been stored, since a missing row compares unequal.
  return readSetting(db, kOnboardedKey) == QStringLiteral("true");
}

}  // namespace vantu::store
