// The user's settings and the small pieces of remembered state, kept as text under text keys in the
// settings table. Loading never fails on a bad stored value: each setting that does not pass its
// rule takes its default (nothing is rewritten until the user saves). Values are stored as text:
// a list as its items joined with commas, remembered state as compact JSON, anything else as its
// text form ("true", "30", "plain").
//
// All functions run on the calling thread's connection of the given database and throw Error with
// the database's message when a query fails.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <chrono>

#include "core/base/json.h"
#include "core/store/database.h"
#include "core/structure/block_tree.h"

namespace vantu::store {

// The user settings.
inline constexpr char kCaptureShortcutKey[] = "captureShortcut";
inline constexpr char kCollectShortcutKey[] = "collectShortcut";
inline constexpr char kDefaultFormatKey[] = "defaultFormat";
inline constexpr char kRetentionDaysKey[] = "retentionDays";
inline constexpr char kLaunchAtLoginKey[] = "launchAtLogin";
inline constexpr char kCleanersKey[] = "cleaners";
inline constexpr char kRecognitionLanguagesKey[] = "recognitionLanguages";
inline constexpr char kAppearanceKey[] = "appearance";
inline constexpr char kKeepModelLoadedKey[] = "keepModelLoaded";
// Remembered state.
inline constexpr char kLastRegionKey[] = "lastRegion";
inline constexpr char kLastAutoCopyKey[] = "lastAutoCopy";
inline constexpr char kOnboardedKey[] = "onboarded";

// Every key the system stores, user settings first.
inline constexpr std::array<std::string_view, 12> kSettingKeys = {
    kCaptureShortcutKey, kCollectShortcutKey, kDefaultFormatKey,        kRetentionDaysKey,
    kLaunchAtLoginKey,   kCleanersKey,        kRecognitionLanguagesKey, kAppearanceKey,
    kKeepModelLoadedKey, kLastRegionKey,      kLastAutoCopyKey,         kOnboardedKey};

// The retention choices in the order the settings screen offers them; 0 keeps captures forever.
inline constexpr std::array<int, 4> kRetentionChoices = {7, 30, 90, 0};

// Throws Error "N is not a retention choice. Use 7, 30, 90 or 0 (forever)." unless the days are
// one of kRetentionChoices. Pure.
void check_retention_days(std::int64_t days);

// The cleaner ids in catalogue order.
inline constexpr std::array<std::string_view, 5> kCleanerIds = {"secrets", "personal", "company",
                                                                "tone", "reword"};

// The appearance choices in the order the settings screen offers them: follow the desktop's colour
// scheme, or keep one.
inline constexpr std::array<std::string_view, 3> kAppearanceChoices = {"system", "light", "dark"};

// How long the reading model stays loaded after a run, in the order the settings screen offers
// them: 1, 5 or 30 minutes, until Vantu quits, or never (every run loads it anew).
inline constexpr std::array<std::string_view, 5> kKeepModelLoadedChoices = {"1m", "5m", "30m",
                                                                            "quit", "never"};

// The time of a keepModelLoaded choice as the model runner takes it (llm::KeepLoaded): nothing
// for "quit", zero for "never"; an unknown choice is the default, 5 minutes. Pure.
std::optional<std::chrono::milliseconds> keep_model_loaded_time(const QString& choice);

struct Settings {
  QString captureShortcut;
  QString collectShortcut;
  structure::Format defaultFormat = structure::Format::Plain;
  int retentionDays = 30;
  bool launchAtLogin = false;
  QStringList cleaners;  // cleaner ids, in catalogue order
  // Language pack codes, all installed; never empty (the system's language or English when
  // nothing usable is stored).
  QStringList recognitionLanguages;
  QString appearance = QStringLiteral("system");   // one of kAppearanceChoices
  QString keepModelLoaded = QStringLiteral("5m");  // one of kKeepModelLoadedChoices
};

// The defaults for an operating-system name: "macos" gets Command shortcuts, any other name
// Control ones. The recognition languages depend on the installed packs (ocr::languages.h).
Settings default_settings(std::string_view os);

// The settings as stored, each one that fails its rule replaced by its default; stored
// recognition languages whose pack is no longer installed are left out.
Settings loadSettings(Database& db, std::string_view os);

// The recognition languages as loadSettings gives them; the default languages when the database
// cannot be read (recognition never fails for a setting).
QStringList recognition_languages(Database& db);

// {"captureShortcut", "collectShortcut", "defaultFormat", "retentionDays", "launchAtLogin",
// "cleaners", "recognitionLanguages", "appearance", "keepModelLoaded"} in that order.
json::Json to_json(const Settings& settings);

// The text a value is stored as: a string as itself, a boolean as "true" or "false", a number in
// decimal, a list as its items' texts joined with commas, an object (or null) as compact JSON.
QString encode_setting_value(const json::Json& value);

// Stores the encoded value under the key, replacing any earlier value. A shortcut key takes only a
// text that passes validateAccelerator; anything else is refused with its message (Error) and
// nothing is stored.
void saveSetting(Database& db, const QString& key, const json::Json& value);

// The stored text of a key, or nothing when the key has no row.
std::optional<QString> readSetting(Database& db, const QString& key);

// The text of a key as a user typed it, turned into the value to save, so that loading it back
// gives exactly what was meant. Throws Error with a message saying what the key accepts when the
// key is unknown or the text would load as something else (an unknown format, a retention that is
// not a choice, a cleaner that does not exist, ...). Pure.
json::Json setting_value_from_text(const QString& key, const QString& text);

// Throws Error "Unknown setting "KEY". Settings: ..." when the key is none of kSettingKeys. Pure.
void check_setting_key(const QString& key);

// The last selected rectangle in overlay pixels and the overlay's size when it was selected.
struct LastRegion {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  double viewW = 0;
  double viewH = 0;
};

// {"x", "y", "w", "h", "viewW", "viewH"}.
json::Json to_json(const LastRegion& region);

// The remembered region, or nothing when it is missing, does not parse or lacks a finite number.
std::optional<LastRegion> readLastRegion(Database& db);

// Whether the region can be repeated on an overlay of this size: the size is within 2 pixels of
// the one it was selected on, and the rectangle lies inside it. Pure.
bool regionFits(const LastRegion& region, double width, double height);

// The outcome of the automatic copy after a capture.
struct LastAutoCopy {
  std::int64_t id = 0;             // the capture
  QString outcome;                 // stored as "auto": "copied", "cleaning", "clipboard", "error"
  std::optional<QString> message;  // null when there is none
};

// {"id", "auto", "message"}.
json::Json to_json(const LastAutoCopy& last);

// The remembered outcome, or nothing when it is missing or not of that shape.
std::optional<LastAutoCopy> read_last_auto_copy(Database& db);

// Whether first-run setup was finished or skipped ("onboarded" stored as "true").
bool read_onboarded(Database& db);

}  // namespace vantu::store
