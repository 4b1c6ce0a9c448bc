// vantu-cli captures ... and settings ...: the timeline and the settings of the store in
// $XDG_DATA_HOME/app.vantu/vantu.db, the same file the desktop app uses (both may run at once).
#include <QDateTime>
#include <cstdio>
#include <optional>

#include "cli/commands.h"
#include "cli/output.h"
#include "core/base/errors.h"
#include "core/base/json.h"
#include "core/base/platform.h"
#include "core/store/capture_views.h"
#include "core/store/captures.h"
#include "core/store/copy.h"
#include "core/store/database.h"
#include "core/store/settings.h"

namespace vantu::cli {
namespace {

constexpr char kListUsage[] = "captures list [--search TEXT] [--pinned] [--limit N] [--json]";
constexpr char kShowUsage[] =
    "captures show ID [--format plain|rich|markdown|visual] [--version cleaned|original]";

// A capture id: a positive decimal number.
std::optional<std::int64_t> parse_id(const QString& text) {
  bool ok = false;
  const qint64 id = text.toLongLong(&ok);
  if (!ok || id < 1) return std::nullopt;
  return id;
}

// The one argument of pin, unpin and delete.
std::optional<std::int64_t> single_id(const QStringList& args) {
  if (args.size() != 1) return std::nullopt;
  return parse_id(args[0]);
}

Error no_capture(std::int64_t id) {
  return Error("No capture with id " + std::to_string(id) + ".");
}

// A title on one line: line breaks and tabs inside a file name or a line become spaces.
QString one_line(QString text) {
  for (QChar& c : text) {
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator) {
      c = u' ';
    }
  }
  return text;
}

// The clipboard of `captures show`: what would be copied goes to standard output. Rich text shows
// both flavours, each under its type.
class PrintingClipboard : public store::Clipboard {
 public:
  void writeText(const QString& text) override { print_line(text); }
  void writeHtml(const QString& html, const QString& alternative) override {
    print_line(QStringLiteral("text/html:"));
    print_line(html);
    print_line(QStringLiteral("text/plain:"));
    print_line(alternative);
  }
};

int set_pinned(const QStringList& args, bool pinned, const char* usage) {
  const auto id = single_id(args);
  if (!id) return usage_error(usage);
  store::Database db(store::Database::default_path());
  if (!store::setPinned(db, *id, pinned)) throw no_capture(*id);
  return 0;
}

}  // namespace

std::int64_t save_capture_part(const structure::CapturePart& part) {
  store::Database db(store::Database::default_path());
  const store::Settings settings = store::loadSettings(db, kOsName);
  return store::saveCapture(db, {part}, settings.defaultFormat, store::kKindCapture);
}

int captures_list_command(const QStringList& args) {
  QString search;
  bool pinned = false;
  int limit = store::kDefaultListLimit;
  bool as_json = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--search" && has_value) {
      search = args[++i];
    } else if (args[i] == "--pinned") {
      pinned = true;
    } else if (args[i] == "--limit" && has_value) {
      bool ok = false;
      limit = args[++i].toInt(&ok);
      if (!ok || limit < 1) return usage_error(kListUsage);
    } else if (args[i] == "--json") {
      as_json = true;
    } else {
      return usage_error(kListUsage);
    }
  }
  store::Database db(store::Database::default_path());
  const std::vector<store::CaptureRecord> records = store::listCaptures(db, search, pinned, limit);
  if (as_json) {
    json::Json list = json::Json::array();
    for (const store::CaptureRecord& record : records) list.push_back(store::to_json(record));
    print_line(json::dump(list));
    return 0;
  }
  for (const store::CaptureRecord& record : records) {
    print_line(QStringLiteral("%1\t%2\t%3\t%4")
                   .arg(record.id)
                   .arg(record.createdAt, record.kind, one_line(store::captureTitle(record))));
  }
  return 0;
}

int captures_show_command(const QStringList& args) {
  std::optional<std::int64_t> id;
  std::optional<structure::Format> format;
  store::Version version = store::Version::Cleaned;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--format" && has_value) {
      format = structure::parse_format(args[++i].toStdString());
      if (!format) return usage_error(kShowUsage);
    } else if (args[i] == "--version" && has_value) {
      const auto parsed = store::parse_version(args[++i].toStdString());
      if (!parsed) return usage_error(kShowUsage);
      version = *parsed;
    } else if (!id) {
      id = parse_id(args[i]);
      if (!id) return usage_error(kShowUsage);
    } else {
      return usage_error(kShowUsage);
    }
  }
  if (!id) return usage_error(kShowUsage);
  store::Database db(store::Database::default_path());
  const std::optional<store::CaptureRecord> record = store::getCapture(db, *id);
  if (!record) throw no_capture(*id);
  PrintingClipboard clipboard;
  store::copyCaptures({*record}, format.value_or(record->format), clipboard, version);
  return 0;
}

int captures_pin_command(const QStringList& args) {
  return set_pinned(args, true, "captures pin ID");
}

int captures_unpin_command(const QStringList& args) {
  return set_pinned(args, false, "captures unpin ID");
}

int captures_delete_command(const QStringList& args) {
  const auto id = single_id(args);
  if (!id) return usage_error("captures delete ID");
  store::Database db(store::Database::default_path());
  if (!store::deleteCapture(db, *id)) throw no_capture(*id);
  return 0;
}

int captures_purge_command(const QStringList& args) {
  if (!args.isEmpty()) return usage_error("captures purge");
  store::Database db(store::Database::default_path());
  const int days = store::loadSettings(db, kOsName).retentionDays;
  print_line(std::to_string(store::purgeExpired(db, days, QDateTime::currentDateTimeUtc())));
  return 0;
}

int settings_get_command(const QStringList& args) {
  if (args.size() != 1) return usage_error("settings get KEY");
  const QString& key = args[0];
  store::checkSettingKey(key);
  store::Database db(store::Database::default_path());
  json::Json value;
  if (key == store::kLastRegionKey) {
    const auto region = store::readLastRegion(db);
    value = region ? json::dump(store::to_json(*region)) : "null";
  } else if (key == store::kLastAutoCopyKey) {
    const auto last = store::readLastAutoCopy(db);
    value = last ? json::dump(store::to_json(*last)) : "null";
  } else if (key == store::kOnboardedKey) {
    value = store::readOnboarded(db);
  } else {
    value = store::to_json(store::loadSettings(db, kOsName))[key.toStdString()];
  }
  print_line(store::encodeSettingValue(value));
  return 0;
}

int settings_set_command(const QStringList& args) {
  if (args.size() != 2) return usage_error("settings set KEY VALUE");
  const json::Json value = store::settingValueFromText(args[0], args[1]);
  store::Database db(store::Database::default_path());
  store::saveSetting(db, args[0], value);
  return 0;
}

}  // namespace vantu::cli
