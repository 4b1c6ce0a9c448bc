// vantu-cli captures ... and settings ...: the timeline and the settings of the store in
// $XDG_DATA_HOME/app.vantu/vantu.db, the same file the desktop app uses (both may run at once).
#include <QDateTime>
#include <cstdio>
#include <optional>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/base/autostart.h"
#include "core/base/errors.h"
#include "core/base/json.h"
#include "core/base/paths.h"
#include "core/base/platform.h"
#include "core/ocr/languages.h"
#include "core/store/capture_views.h"
#include "core/store/captures.h"
#include "core/store/copy.h"
#include "core/store/database.h"
#include "core/store/record_views.h"
#include "core/store/settings.h"

namespace vantu::cli {
namespace {

// The one argument of pin, unpin and delete.
std::int64_t single_id(const QStringList& args) {
  return parse_id(Arguments(args, {}, {"ID"}).positional(0));
}

// Returned rather than thrown, so the throw stays visible where it is used. Show, pin, unpin and
// delete share it and so word a missing capture the same way: id 7 gives "No capture with id 7."
Error no_capture(std::int64_t id) {
  return Error("No capture with id " + std::to_string(id) + ".");
}

// A title on one line: line breaks and tabs inside a file name or a line become spaces.
QString one_line(QString text) {
  for (QChar& c : text) {
    // Tab, line feed and carriage return are control characters. The Unicode line and paragraph
    // separators have categories of their own, so they are named. Each character is replaced by
    // one space, so a CR LF pair leaves two.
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

// The id is parsed before the store is opened, so a malformed one never reaches it. setPinned
// reports a missing row by returning false, which becomes the error here.
int set_pinned(const QStringList& args, bool pinned) {
  const std::int64_t id = single_id(args);
  store::Database db(store::Database::default_path());
  if (!store::setPinned(db, id, pinned)) throw no_capture(id);
  return 0;
}

}  // namespace

int captures_list_command(const QStringList& args) {
  const Arguments arguments(args, {{"search", "TEXT"}, {"pinned"}, {"limit", "N"}, {"json"}});
  const int limit = arguments.is_set("limit")
                        ? parse_positive_count("limit", arguments.value("limit"))
                        : store::kDefaultListLimit;
  store::Database db(store::Database::default_path());
  std::vector<store::UnreadableCapture> unreadable;
  // Rows that fail to read are collected in unreadable instead of ending the listing, and are
  // dealt with after the output below.
  const std::vector<store::CaptureRecord> records = store::listCaptures(
      db, arguments.value("search"), arguments.is_set("pinned"), limit, &unreadable);
  if (arguments.is_set("json")) {
    print_line(json::dump(store::records_view(records)));
  } else {
    for (const store::CaptureRecord& record : records) {
      // The three strings go in with one arg call, which fills their places in a single pass. A
      // title that itself holds "%2" is therefore printed as it stands; chained calls would
      // substitute into it.
      print_line(QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(record.id)
                     .arg(record.createdAt, record.kind, one_line(store::captureTitle(record))));
    }
  }
  // The rest is listed; each row that does not read is named, and the status says so.
  for (const store::UnreadableCapture& row : unreadable) {
    // Standard error keeps these notes out of the listing, so the output of --json stays one JSON
    // document. The cast is needed because std::int64_t need not be long long, which %lld expects.
    std::fprintf(stderr, "capture %lld cannot be read: %s\n", static_cast<long long>(row.id),
                 row.reason.c_str());
  }
  return unreadable.empty() ? 0 : 1;
}

int captures_show_command(const QStringList& args) {
  const Arguments arguments(args, {{"format", "F"}, {"version", "V"}}, {"ID"});
  const std::int64_t id = parse_id(arguments.positional(0));
  // Left empty when --format is absent, because the fallback is the record's own format, known
  // only once the record has been read.
  std::optional<structure::Format> format;
  if (arguments.is_set("format")) format = parse_format_option(arguments.value("format"));
  store::Version version = store::Version::Cleaned;
  if (arguments.is_set("version")) {
    const auto parsed = store::parse_version(arguments.value("version").toStdString());
    // A version that does not parse is refused before the store is opened, as a bad id or format
    // is.
    if (!parsed) {
      throw UsageError(QStringLiteral("--version must be cleaned or original, not \"%1\"")
                           .arg(arguments.value("version")));
    }
    version = *parsed;
  }
  store::Database db(store::Database::default_path());
  const std::optional<store::CaptureRecord> record = store::getCapture(db, id);
  if (!record) throw no_capture(id);
  PrintingClipboard clipboard;
  // Printing goes through the copy routine with PrintingClipboard in place of a real clipboard, so
  // the output follows the same rendering as a copy. A capture stored as Markdown prints as
  // Markdown, or as plain text with --format plain.
  store::copyCaptures({*record}, format.value_or(record->format), clipboard, version);
  return 0;
}

int captures_pin_command(const QStringList& args) { return set_pinned(args, true); }

int captures_unpin_command(const QStringList& args) { return set_pinned(args, false); }

int captures_delete_command(const QStringList& args) {
  const std::int64_t id = single_id(args);
  store::Database db(store::Database::default_path());
  if (!store::deleteCapture(db, id)) throw no_capture(id);
  return 0;
}

int captures_purge_command(const QStringList& args) {
  expect_no_arguments(args);
  store::Database db(store::Database::default_path());
  // The retention period comes from the stored settings, not from the command line, and the
  // current time is handed over in UTC. The number purgeExpired returns is the whole output.
  const int days = store::loadSettings(db, kOsName).retentionDays;
  print_line(std::to_string(store::purgeExpired(db, days, QDateTime::currentDateTimeUtc())));
  return 0;
}

int settings_get_command(const QStringList& args) {
  const QString key = Arguments(args, {}, {"KEY"}).positional(0);
  // The key is checked before the store is opened and before the last branch below uses it as an
  // index into the settings object.
  store::check_setting_key(key);
  store::Database db(store::Database::default_path());
  json::Json value;
  // These three keys have readers of their own; every other key is looked up in the settings that
  // loadSettings returns.
  if (key == store::kLastRegionKey) {
    const auto region = store::readLastRegion(db);
    // json::dump gives text, so value becomes a JSON string that holds the region's JSON, and with
    // no region the string "null" rather than a JSON null. The last automatic copy below works the
    // same way.
    value = region ? json::dump(store::to_json(*region)) : "null";
  } else if (key == store::kLastAutoCopyKey) {
    const auto last = store::read_last_auto_copy(db);
    value = last ? json::dump(store::to_json(*last)) : "null";
  } else if (key == store::kOnboardedKey) {
    value = store::read_onboarded(db);
  } else {
    value = store::to_json(store::loadSettings(db, kOsName))[key.toStdString()];
  }
  print_line(store::encode_setting_value(value));
  return 0;
}

int settings_set_command(const QStringList& args) {
  const Arguments arguments(args, {}, {"KEY", "VALUE"});
  const QString& key = arguments.positional(0);
  // The text is turned into a value before anything is opened or changed, so an error thrown here
  // leaves both the store and the autostart entry as they were.
  const json::Json value = store::setting_value_from_text(key, arguments.positional(1));
  store::Database db(store::Database::default_path());
  // The stored value follows the entry, as on the settings screen: a refused entry stores nothing.
  if (key == store::kLaunchAtLoginKey) {
    if (value.get<bool>()) {
      // The desktop app is expected beside the running vantu-cli executable, under the name vantu.
      autostart_enable(paths::executable_dir() + "/vantu");
    } else {
      autostart_disable();
    }
  }
  store::saveSetting(db, key, value);
  return 0;
}

int settings_languages_command(const QStringList& args) {
  expect_no_arguments(args);
  store::Database db(store::Database::default_path());
  const QStringList chosen = store::loadSettings(db, kOsName).recognitionLanguages;
  // The loop runs over the installed languages, so a chosen language that is not installed gets no
  // line.
  for (const QString& code : ocr::installed_languages()) {
    const QString mark = chosen.contains(code) ? QStringLiteral("*") : QStringLiteral(" ");
    // Codes are padded to 8 characters to line up the names: a chosen "eng" prints as "* eng",
    // five spaces of padding, a space and the name. A longer code is not cut.
    print_line(
        QStringLiteral("%1 %2 %3").arg(mark, code.leftJustified(8), ocr::language_name(code)));
  }
  print_line(QString::fromLatin1(ocr::kAddLanguageHint));
  return 0;
}

}  // namespace vantu::cli
