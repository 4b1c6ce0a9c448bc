/*
 * Exercises settings storage against a real database file in a temporary directory, and the pure
 * helpers with no database at all. Bad values are planted as raw rows and must load as defaults or
 * as nothing, while values going through the saving and typed-text functions must be refused with
 * an exact message. The tests are largely tables of cases run in a loop, where the streamed key or
 * text tells which row failed.
 */
#include "core/store/settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "core/base/errors.h"
#include "core/ocr/languages.h"

namespace vantu::store {
namespace {

using json::Json;

// GoogleTest builds a new fixture for each TEST_F, so every test starts with its own database
// file. Within one test the rows stay, so cases in a loop see what earlier cases stored.
class SettingsTest : public ::testing::Test {
 protected:
  // Writes the row directly instead of through saveSetting, so a test can plant text that the
  // saving path would refuse. OR REPLACE lets successive cases reuse a key.
  void store(const char* key, const char* value) {
    m_db.execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", {key, value});
  }

  // Must stay declared before m_db: members are built in this order and destroyed in reverse, so
  // the directory exists when the database opens and is removed only after the database is gone.
  QTemporaryDir m_dir;
  Database m_db{m_dir.filePath("vantu.db")};
};

TEST_F(SettingsTest, DefaultsDependOnTheOsName) {
  Json expected = Json::parse(R"({"captureShortcut":"Command+Shift+G",
                            "collectShortcut":"Command+Shift+Alt+G","defaultFormat":"plain",
                            "retentionDays":30,"launchAtLogin":false,"cleaners":[]})");
  // The default languages depend on the packs installed on the machine running the test, so this
  // part is computed rather than written out.
  Json languages = Json::array();
  for (const QString& code : ocr::default_languages(ocr::installed_languages())) {
    languages.push_back(code.toStdString());
  }
  expected["recognitionLanguages"] = languages;
  expected["appearance"] = "system";
  expected["keepModelLoaded"] = "5m";
  EXPECT_EQ(to_json(loadSettings(m_db, "macos")), expected);
  // Any name other than "macos" takes the Control shortcuts, the empty name included.
  for (const char* os : {"linux", "windows", ""}) {
    const Settings settings = loadSettings(m_db, os);
    EXPECT_EQ(settings.captureShortcut, "Control+Shift+G") << os;
    EXPECT_EQ(settings.collectShortcut, "Control+Shift+Alt+G") << os;
  }
}

TEST_F(SettingsTest, StoredValuesLoadOnlyWhenTheyPassTheirRule) {
  const struct {
    const char* key;
    const char* stored;
    // What the one key loads as, not the whole settings object. For the cleaners text "
    // tone,secrets,bogus,tone" the spaces are trimmed, the unknown "bogus" dropped, the repeated
    // "tone" kept once, and the rest put in catalogue order: secrets, tone. Languages lose
    // duplicates too but keep their stored order, so "fra, deu,no_such_pack,fra" gives fra, deu; a
    // plus sign separates them as well as a comma.
    Json loaded;
  } cases[] = {
      {"captureShortcut", "Alt+F5", "Alt+F5"},
      {"collectShortcut", "", ""},  // any stored text counts, an empty one too
      {"defaultFormat", "markdown", "markdown"},
      {"defaultFormat", "html", "plain"},
      {"defaultFormat", "Rich", "plain"},
      {"retentionDays", "7", 7},
      {"retentionDays", "0", 0},
      {"retentionDays", " 90 ", 90},
      {"retentionDays", "90.0", 90},
      {"retentionDays", "14", 30},
      {"retentionDays", "", 30},
      {"retentionDays", "forever", 30},
      {"launchAtLogin", "true", true},
      {"launchAtLogin", "1", false},
      {"launchAtLogin", "TRUE", false},
      {"cleaners", " tone,secrets,bogus,tone", Json::array({"secrets", "tone"})},
      {"cleaners", "reword , company,,personal", Json::array({"personal", "company", "reword"})},
      {"cleaners", "", Json::array()},
      // scripts/setup installs these packs; one that is not installed is left out.
      {"recognitionLanguages", "fra, deu,no_such_pack,fra", Json::array({"fra", "deu"})},
      {"recognitionLanguages", "spa+eng", Json::array({"spa", "eng"})},
      {"appearance", "dark", "dark"},
      {"appearance", "light", "light"},
      {"appearance", "Dark", "system"},
      {"appearance", "auto", "system"},
      {"keepModelLoaded", "30m", "30m"},
      {"keepModelLoaded", "never", "never"},
      {"keepModelLoaded", "10m", "5m"},
  };
  for (const auto& c : cases) {
    store(c.key, c.stored);
    EXPECT_EQ(to_json(loadSettings(m_db, "linux"))[c.key], c.loaded)
        << c.key << " stored as \"" << c.stored << "\"";
  }
}

TEST_F(SettingsTest, ValuesAreStoredAsTextAndReadBack) {
  const struct {
    const char* key;
    Json value;
    // The exact text expected in the row. For objects this also pins the key order, so x stays
    // first and viewH last.
    const char* stored;
  } cases[] = {
      {"cleaners", Json::array({"secrets", "personal"}), "secrets,personal"},
      {"cleaners", Json::array(), ""},
      {"launchAtLogin", true, "true"},
      {"launchAtLogin", false, "false"},
      {"retentionDays", 90, "90"},
      {"defaultFormat", "visual", "visual"},
      {"lastRegion",
       Json{{"x", 10}, {"y", 20.5}, {"w", 300}, {"h", 40}, {"viewW", 1440}, {"viewH", 900}},
       R"({"x":10,"y":20.5,"w":300,"h":40,"viewW":1440,"viewH":900})"},
      {"lastAutoCopy", Json{{"id", 7}, {"auto", "copied"}, {"message", nullptr}},
       R"({"id":7,"auto":"copied","message":null})"},
  };
  for (const auto& c : cases) {
    saveSetting(m_db, c.key, c.value);
    EXPECT_EQ(readSetting(m_db, c.key), QString(c.stored)) << c.key;
  }
  EXPECT_EQ(readSetting(m_db, "missing"), std::nullopt);
  // The loop above left "90" in the retentionDays row, so this shows that a saved value also
  // passes the loading rule instead of falling back to 30.
  EXPECT_EQ(loadSettings(m_db, "linux").retentionDays, 90);
}

TEST_F(SettingsTest, AShortcutThatWouldNotRegisterIsNeverStored) {
  // A good shortcut goes in first, so the last check can tell a refused save that left the row
  // alone from one that cleared or replaced it.
  saveSetting(m_db, kCaptureShortcutKey, "Control+Alt+K");
  const std::pair<Json, const char*> refused[] = {
      {"Hyper+K", "Unknown modifier. Use Command, Control, Alt, Option or Shift"},
      {"K", "Use at least one modifier and a key, for example Command+Shift+G"},
      {7, "A shortcut is a text such as Control+Shift+G"},
  };
  for (const auto& [value, message] : refused) {
    try {
      saveSetting(m_db, kCaptureShortcutKey, value);
      // Reached only when saveSetting did not throw. ADD_FAILURE records the failure without
      // leaving the test, so the remaining cases still run.
      ADD_FAILURE() << value << " was stored";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
  EXPECT_EQ(readSetting(m_db, kCaptureShortcutKey), "Control+Alt+K");
}

TEST_F(SettingsTest, LastRegionIsReadOnlyWhenEveryNumberIsThere) {
  // No row has been stored yet, which must read as nothing rather than as a region of zeros.
  EXPECT_EQ(readLastRegion(m_db), std::nullopt);
  const struct {
    const char* stored;
    // The refused texts fail in different ways: a number missing, a number given as text, a null,
    // an array holding all six numbers without names, JSON that is not an object, and text that is
    // not JSON.
    bool valid;
  } cases[] = {
      {R"({"x":1,"y":2,"w":30,"h":40,"viewW":1440,"viewH":900})", true},
      {R"({"x":1,"y":2,"w":30,"h":40,"viewW":1440})", false},
      {R"({"x":"1","y":2,"w":30,"h":40,"viewW":1440,"viewH":900})", false},
      {R"({"x":1,"y":2,"w":30,"h":40,"viewW":1440,"viewH":null})", false},
      {R"([1,2,30,40,1440,900])", false},
      {"null", false},
      {"{x:1}", false},
  };
  for (const auto& c : cases) {
    store("lastRegion", c.stored);
    const std::optional<LastRegion> region = readLastRegion(m_db);
    ASSERT_EQ(region.has_value(), c.valid) << c.stored;
    if (region) {
      // Comparing the region turned back into JSON with the stored text checks all six fields at
      // once, so two swapped fields would show.
      EXPECT_EQ(to_json(*region), Json::parse(c.stored));
    }
  }
}

TEST(RegionFits, SizeWithinTwoPixelsAndRectangleInside) {
  const struct {
    LastRegion region;
    double width;
    double height;
    // A size difference of 1 pixel passes and one of 2 does not. The rectangle is measured against
    // the current overlay, not the remembered one: 1000 + 441 = 1441 fits a width of 1441 although
    // the region was taken at 1440, while 100 + 800 = 900 passes the height of 899.
    bool fits;
  } cases[] = {
      {{100, 100, 400, 300, 1440, 900}, 1440, 900, true},
      {{100, 100, 400, 300, 1440, 900}, 1441, 899, true},
      {{1000, 100, 441, 300, 1440, 900}, 1441, 899, true},   // ends exactly at the edge
      {{1000, 100, 440, 800, 1440, 900}, 1441, 899, false},  // passes the lower edge
      {{100, 100, 400, 300, 1440, 900}, 1442, 900, false},   // 2 pixels wider
      {{100, 100, 400, 300, 1440, 900}, 1280, 800, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(regionFits(c.region, c.width, c.height), c.fits)
        << to_json(c.region).dump() << " on " << c.width << "x" << c.height;
  }
}

TEST_F(SettingsTest, LastAutoCopyAndOnboarded) {
  EXPECT_EQ(read_last_auto_copy(m_db), std::nullopt);
  EXPECT_FALSE(read_onboarded(m_db));
  // Well-formed JSON with good id, auto and message values, followed by an extra key holding
  // arrays nested 100,000 deep. It must come back as nothing; a parser recursing once per level
  // without a limit could exhaust the stack here.
  const std::string deep = R"({"id":12,"auto":"copied","message":null,"x":)" +
                           std::string(100000, '[') + std::string(100000, ']') + "}";
  const struct {
    std::string stored;
    bool valid;
  } cases[] = {
      {R"({"id":12,"auto":"clipboard","message":"The clipboard refused the copy: busy"})", true},
      {R"({"id":12,"auto":"copied","message":null})", true},
      {R"({"id":12,"auto":"pasted","message":null})", false},
      {R"({"id":"12","auto":"copied","message":null})", false},
      {R"({"id":12,"auto":"error","message":3})", false},
      {"", false},
      {deep, false},
  };
  for (const auto& c : cases) {
    store("lastAutoCopy", c.stored.c_str());
    const std::optional<LastAutoCopy> last = read_last_auto_copy(m_db);
    // Only the first 80 characters are printed, since the nested case is over 200,000 characters
    // long.
    ASSERT_EQ(last.has_value(), c.valid) << c.stored.substr(0, 80);
    if (last) {
      EXPECT_EQ(to_json(*last), Json::parse(c.stored));
    }
  }
  // Only the text "true" counts as onboarded; another affirmative word reads as false, just like a
  // missing row.
  store("onboarded", "yes");
  EXPECT_FALSE(read_onboarded(m_db));
  store("onboarded", "true");
  EXPECT_TRUE(read_onboarded(m_db));
}

TEST(SettingValueFromText, TypedTextBecomesTheValueThatLoadsBack) {
  const struct {
    const char* key;
    const char* text;
    // The value has the type that gets saved, not the typed text: "0" becomes a number, "false" a
    // boolean, and a cleaner list an array already cleaned of duplicates and in catalogue order. A
    // region typed with its keys in another order comes out in the usual one.
    Json value;
  } cases[] = {
      {"captureShortcut", "Control+Alt+C", "Control+Alt+C"},
      {"defaultFormat", "rich", "rich"},
      {"retentionDays", "0", 0},
      {"launchAtLogin", "false", false},
      {"onboarded", "true", true},
      {"appearance", "dark", "dark"},
      {"keepModelLoaded", "quit", "quit"},
      {"cleaners", "tone, secrets,tone", Json::array({"secrets", "tone"})},
      {"cleaners", "", Json::array()},
      {"recognitionLanguages", "deu, eng,deu", Json::array({"deu", "eng"})},
      {"lastRegion", R"({"viewH":900,"viewW":1440,"h":4,"w":3,"y":2,"x":1})",
       Json{{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}, {"viewW", 1440}, {"viewH", 900}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(setting_value_from_text(c.key, c.text), c.value) << c.key << " " << c.text;
  }
}

TEST(KeepModelLoadedTime, EveryChoiceIsATime) {
  using std::chrono::minutes;
  EXPECT_EQ(keep_model_loaded_time("1m"), minutes(1));
  EXPECT_EQ(keep_model_loaded_time("5m"), minutes(5));
  EXPECT_EQ(keep_model_loaded_time("30m"), minutes(30));
  // An empty result and a zero time are different answers: "quit" sets no time limit, while
  // "never" gives a time of zero.
  EXPECT_EQ(keep_model_loaded_time("quit"), std::nullopt);
  EXPECT_EQ(keep_model_loaded_time("never"), minutes(0));
}

TEST(SettingValueFromText, RefusesWhatWouldLoadAsSomethingElse) {
  // Holds all six region numbers, so the deep nesting under "z" is what sets it apart from an
  // acceptable region. The string must outlive the table below, which keeps only its c_str()
  // pointer.
  const std::string deep = R"({"x":1,"y":2,"w":3,"h":4,"viewW":5,"viewH":6,"z":)" +
                           std::string(100000, '[') + std::string(100000, ']') + "}";
  const struct {
    const char* key;
    const char* text;
    // Compared in full. The unknown-setting message lists the keys in the order of kSettingKeys,
    // so adding or moving a key there means changing the text here.
    const char* message;
  } cases[] = {
      {"lastRegion", deep.c_str(),
       "A region is a JSON object with the numbers x, y, w, h, viewW and viewH."},
      {"defaultFormat", "html", "\"html\" is not a format. Use plain, rich, markdown or visual."},
      {"retentionDays", "14", "\"14\" is not a retention choice. Use 7, 30, 90 or 0 (forever)."},
      {"launchAtLogin", "1", "\"1\" is not a boolean. Use true or false."},
      {"cleaners", "secrets,bogus",
       "\"bogus\" is not a cleaner. Use secrets, personal, company, tone or reword, separated by "
       "commas."},
      {"lastRegion", R"({"x":1})",
       "A region is a JSON object with the numbers x, y, w, h, viewW and viewH."},
      {"lastAutoCopy", "nope",
       "An automatic-copy outcome is a JSON object with id (a capture id), auto (copied, "
       "cleaning, clipboard or error) and message (a text or null)."},
      {"appearance", "auto", "\"auto\" is not an appearance. Use system, light or dark."},
      {"keepModelLoaded", "5",
       "\"5\" is not a time to keep the model loaded. Use 1m, 5m, 30m, quit or never."},
      {"theme", "dark",
       "Unknown setting \"theme\". Settings: captureShortcut, collectShortcut, defaultFormat, "
       "retentionDays, launchAtLogin, cleaners, recognitionLanguages, appearance, "
       "keepModelLoaded, lastRegion, "
       "lastAutoCopy, "
       "onboarded."},
  };
  for (const auto& c : cases) {
    try {
      setting_value_from_text(c.key, c.text);
      ADD_FAILURE() << c.key << " " << c.text << " was accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

}  // namespace
}  // namespace vantu::store
