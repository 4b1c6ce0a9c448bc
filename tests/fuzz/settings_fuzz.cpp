// Settings as loaded: whatever text the settings table holds (another version wrote it, a user
// edited the file), loading gives values that pass their rules. And a text the user types for a
// setting is either refused with an Error or saved so that loading gives back exactly that value.
//
// Input: the stored texts of the keys, one per line, in the order of kSettingKeys; fewer lines
// leave the later keys without a row.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "core/base/errors.h"
#include "core/store/database.h"
#include "core/store/settings.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace vantu::store;
using vantu::json::Json;

// One database for the whole run; every input starts from an empty settings table. Memory-backed
// when the machine has /dev/shm, since every write is synced. The database is never destroyed:
// its connection belongs to the thread's storage, which is gone by the time statics are.
Database& database() {
  static const auto dir = [] {
    auto shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/vantu-fuzz-XXXXXX"));
    return shm->isValid() ? std::move(shm) : std::make_unique<QTemporaryDir>();
  }();
  static Database* db = new Database(dir->filePath(QStringLiteral("vantu.db")));
  return *db;
}

QString key_name(std::size_t index) {
  const std::string_view key = kSettingKeys[index];
  return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

void check_rules(const Settings& settings) {
  vantu::fuzz::require(
      std::ranges::find(kRetentionChoices, settings.retentionDays) != kRetentionChoices.end(),
      "a loaded retention is one of the choices");
  std::size_t next = 0;
  for (const QString& id : settings.cleaners) {
    const auto at = std::ranges::find(kCleanerIds, id.toStdString());
    vantu::fuzz::require(at != kCleanerIds.end(), "a loaded cleaner exists");
    const auto index = std::size_t(at - kCleanerIds.begin());
    vantu::fuzz::require(index >= next, "loaded cleaners are in catalogue order, each once");
    next = index + 1;
  }
  vantu::json::dump(to_json(settings));
}

// What loading gives for a key, in the form setting_value_from_text produces.
Json loaded(Database& db, const QString& key) {
  if (key == kLastRegionKey) {
    const auto region = readLastRegion(db);
    return region ? to_json(*region) : Json(nullptr);
  }
  if (key == kLastAutoCopyKey) {
    const auto last = read_last_auto_copy(db);
    return last ? to_json(*last) : Json(nullptr);
  }
  if (key == kOnboardedKey) return read_onboarded(db);
  return to_json(loadSettings(db, "linux"))[key.toStdString()];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = vantu::fuzz::text_of(data, size);
  const QStringList texts = QString::fromUtf8(input.data(), qsizetype(input.size()))
                                .split(u'\n')
                                .mid(0, kSettingKeys.size());
  Database& db = database();
  db.query(QStringLiteral("DELETE FROM settings"));
  for (qsizetype i = 0; i < texts.size(); ++i) {
    db.query(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"),
             {key_name(std::size_t(i)), texts[i]});
  }
  check_rules(loadSettings(db, "linux"));
  readLastRegion(db);
  read_last_auto_copy(db);
  read_onboarded(db);

  for (qsizetype i = 0; i < texts.size(); ++i) {
    const QString key = key_name(std::size_t(i));
    Json value;
    try {
      value = setting_value_from_text(key, texts[i]);
    } catch (const vantu::Error&) {
      continue;
    }
    const Json before = loaded(db, key);
    try {
      saveSetting(db, key, value);
    } catch (const vantu::Error&) {
      // A typed value the rules refuse (a shortcut without a modifier) is not stored.
      vantu::fuzz::require(loaded(db, key) == before, "a refused setting leaves the stored one");
      continue;
    }
    vantu::fuzz::require(loaded(db, key) == value, "a saved setting loads as the value typed");
  }
  return 0;
}
