// The engine commands: the pages' way to the store, the collect session's save, rendering and
// cleaning, which all run here rather than in the pages. Database work runs as tasks, each worker
// thread on its own connection; copying runs on the GUI thread, where the clipboard lives.
#include <QDateTime>

#include "app/bridge/events.h"
#include "app/commands.h"
#include "core/base/errors.h"
#include "core/base/platform.h"
#include "core/cleaners/cleaning_report.h"
#include "core/cleaners/pipeline.h"
#include "core/flows/saving.h"
#include "core/ocr/languages.h"
#include "core/store/accelerator_check.h"
#include "core/store/capture_views.h"
#include "core/store/captures.h"
#include "core/store/clean_capture.h"
#include "core/store/clipboard.h"
#include "core/store/copy.h"
#include "core/store/database.h"
#include "core/store/record_views.h"
#include "core/store/settings.h"
#include "core/structure/renderers.h"
#include "core/structure/tree_json.h"

namespace vantu::app {
namespace {

using json::Json;
using structure::Format;

// One kind for both cleaning commands, so `clean_parts` also stops a running `clean_capture` of
// the same window, and the reverse.
constexpr char kCleaningJob[] = "cleaning";
constexpr char kCaptureGone[] =
    "This capture isn't available. It may have been deleted from your captures.";

// Runs a decoder of a JSON document argument, naming the argument when it fails.
template <typename Decode>
auto decode_document(const Args& args, const char* name, Decode decode) {
  // Fetched outside the `try`, so the error for a missing argument passes through unchanged.
  const Json& value = args.value(name);
  try {
    return decode(value);
  } catch (const Error& e) {
    // As an `ArgError` the decoder's message reaches the page with the argument and the command in
    // front, such as "invalid args `parts` for command `render_parts`: ".
    throw ArgError{name, e.message()};
  }
}

// Unlike `version_arg`, this has no default of its own; an unknown name such as "html" is refused
// with the list of known ones.
Format format_arg(const Args& args, const char* name = "format") {
  const QString text = args.string(name);
  const auto format = structure::parse_format(text.toStdString());
  if (!format) {
    throw ArgError{name, "unknown variant `" + text.toStdString() +
                             "`, expected one of `plain`, `rich`, `markdown`, `visual`"};
  }
  return *format;
}

// Without a version the cleaned one is meant; a capture that was never cleaned then still shows
// its own parts, as `partsToShow` falls back to them.
store::Version version_arg(const Args& args) {
  const auto text = args.optional_string("version");
  if (!text) return store::Version::Cleaned;
  const auto version = store::parse_version(text->toStdString());
  if (!version) {
    throw ArgError{"version", "unknown variant `" + text->toStdString() +
                                  "`, expected `cleaned` or `original`"};
  }
  return *version;
}

// Called while a command's arguments are read, so a malformed part refuses the call before its
// work starts.
std::vector<structure::CapturePart> parts_arg(const Args& args) {
  return decode_document(args, "parts",
                         [](const Json& value) { return structure::parts_from_json(value); });
}

// An absent text becomes JSON null, so the key is still there and differs from an empty text.
Json optional_text(const std::optional<QString>& text) {
  return text ? Json(text->toStdString()) : Json(nullptr);
}

void add_settings_commands(CommandTable& table, store::Database& db) {
  table.add("load_settings", Runs::Task, {}, [&db](const Args&) -> Work {
    return [&db] { return store::to_json(store::loadSettings(db, kOsName)); };
  });
  table.add("save_setting", Runs::Task, {"key", "value"}, [&db](const Args& args) -> Work {
    return [&db, key = args.string("key"), value = args.value("value")] {
      store::saveSetting(db, key, value);
      return Json(nullptr);
    };
  });
  // The languages the settings screen offers: every installed pack, by code and name.
  table.add("recognition_languages", Runs::Task, {}, [](const Args&) -> Work {
    return [] {
      Json languages = Json::array();
      for (const QString& code : ocr::installed_languages()) {
        languages.push_back(
            {{"code", code.toStdString()}, {"name", ocr::language_name(code).toStdString()}});
      }
      return languages;
    };
  });
  // The screens check a shortcut as it is typed with the same rule the store applies on saving.
  table.add("validate_accelerator", Runs::Main, {"accelerator"}, [](const Args& args) -> Work {
    return [accelerator = args.string("accelerator")] {
      return optional_text(store::validateAccelerator(accelerator));
    };
  });
  // The repeat mode's question: the last region, and whether it fits an overlay of this size.
  table.add("read_repeat_region", Runs::Task, {"width", "height"}, [&db](const Args& args) -> Work {
    return [&db, width = args.f64("width"), height = args.f64("height")] {
      const auto region = store::readLastRegion(db);
      return Json{{"region", region ? store::to_json(*region) : Json(nullptr)},
                  {"fits", region && store::regionFits(*region, width, height)}};
    };
  });
  table.add("read_last_auto_copy", Runs::Task, {}, [&db](const Args&) -> Work {
    return [&db] {
      const auto last = store::read_last_auto_copy(db);
      return last ? store::to_json(*last) : Json(nullptr);
    };
  });
}

void add_capture_store_commands(CommandTable& table, store::Database& db) {
  // The collect session as it is now, saved under its id (null before its first save); answers
  // the id it has afterwards, null once it has no areas.
  table.add("save_session", Runs::Task, {"id", "parts", "format"}, [&db](const Args& args) -> Work {
    return [&db, id = args.optional_i64("id"), parts = parts_arg(args), format = format_arg(args)] {
      const std::optional<std::int64_t> saved = flows::save_session(db, id, parts, format);
      return saved ? Json(*saved) : Json(nullptr);
    };
  });
  table.add("get_capture", Runs::Task, {"id"}, [&db](const Args& args) -> Work {
    return [&db, id = args.i64("id")] {
      const auto record = store::getCapture(db, id);
      return record ? store::record_view(*record) : Json(nullptr);
    };
  });
  table.add("get_captures", Runs::Task, {"ids"}, [&db](const Args& args) -> Work {
    return [&db, ids = args.i64_list("ids")] {
      return store::records_view(store::getCaptures(db, ids));
    };
  });
  table.add("list_timeline", Runs::Task, {"search", "pinnedOnly", "limit"},
            [&db](const Args& args) -> Work {
              return [&db, search = args.optional_string("search").value_or(QString()),
                      pinned = args.optional_boolean("pinnedOnly").value_or(false),
                      limit = args.optional_i64("limit").value_or(store::kDefaultListLimit)] {
                Json rows = Json::array();
                for (const auto& record :
                     store::listCaptures(db, search, pinned, static_cast<int>(limit))) {
                  rows.push_back(store::timeline_row(record));
                }
                return rows;
              };
            });
  table.add("set_pinned", Runs::Task, {"id", "pinned"}, [&db](const Args& args) -> Work {
    return [&db, id = args.i64("id"), pinned = args.boolean("pinned")] {
      return Json(store::setPinned(db, id, pinned));
    };
  });
  table.add("delete_capture", Runs::Task, {"id"}, [&db](const Args& args) -> Work {
    return [&db, id = args.i64("id")] { return Json(store::deleteCapture(db, id)); };
  });
  table.add("restore_capture", Runs::Task, {"record"}, [&db](const Args& args) -> Work {
    return [&db, record = decode_document(args, "record", store::record_from_json)] {
      store::restoreCapture(db, record);
      return Json(nullptr);
    };
  });
  table.add("delete_all_captures", Runs::Task, {"includePinned"}, [&db](const Args& args) -> Work {
    return [&db, include = args.boolean("includePinned")] {
      return Json(store::deleteAllCaptures(db, include));
    };
  });
  table.add("count_expired", Runs::Task, {"days"}, [&db](const Args& args) -> Work {
    return [&db, days = args.i64("days")] {
      return Json(store::countExpired(db, days, QDateTime::currentDateTimeUtc()));
    };
  });
  table.add("purge_expired", Runs::Task, {"days"}, [&db](const Args& args) -> Work {
    return [&db, days = args.i64("days")] {
      return Json(store::purgeExpired(db, days, QDateTime::currentDateTimeUtc()));
    };
  });
}

void add_rendering_commands(CommandTable& table, store::Database& db, store::Clipboard& clipboard) {
  table.add("copy_captures", Runs::Main, {"ids", "format", "version"},
            [&db, &clipboard](const Args& args) -> Work {
              return [&db, &clipboard, ids = args.i64_list("ids"), format = format_arg(args),
                      version = version_arg(args)] {
                return store::to_json(
                    store::copyCaptures(store::getCaptures(db, ids), format, clipboard, version));
              };
            });
  // The captures list's preview: the parts to show of every capture, in the order given, rendered
  // together as a copy would put them on the clipboard.
  table.add("preview_captures", Runs::Task, {"ids", "format", "version"},
            [&db](const Args& args) -> Work {
              return [&db, ids = args.i64_list("ids"), format = format_arg(args),
                      version = version_arg(args)] {
                std::vector<structure::CapturePart> parts;
                bool cleaned = false;
                for (const auto& record : store::getCaptures(db, ids)) {
                  cleaned = cleaned || record.cleaned.has_value();
                  const auto& shown = store::partsToShow(record, version);
                  parts.insert(parts.end(), shown.begin(), shown.end());
                }
                const structure::RenderedText rendered = structure::renderParts(parts, format);
                Json out;
                out["text"] = rendered.text.toStdString();
                out["html"] = optional_text(rendered.html);
                out["hasCleaned"] = cleaned;
                return out;
              };
            });
  table.add("render_parts", Runs::Task, {"parts", "format"}, [](const Args& args) -> Work {
    return [parts = parts_arg(args), format = format_arg(args)] {
      return store::rendered_view(structure::renderParts(parts, format));
    };
  });
  table.add("area_views", Runs::Task, {"parts"}, [](const Args& args) -> Work {
    return [parts = parts_arg(args)] {
      Json out = Json::array();
      for (const structure::CapturePart& part : parts) out.push_back(store::area_view(part));
      return out;
    };
  });
}

// Cleaning runs as jobs of the kind "cleaning": a window cleans one thing at a time, and starting
// another cleaning stops the first, which then answers with the stop message and stores nothing.
// The cleaner ids are checked before the job starts, so an unknown one is refused with the
// catalogue's message.
void add_cleaning_commands(CommandTable& table, store::Database& db, llm::ModelRunner& runner) {
  const auto report_progress = [](const JobContext& job) {
    return [&job](const cleaners::CleaningProgress& progress) {
      job.progress(QString::fromLatin1(events::kCleaningProgress), cleaners::to_json(progress));
    };
  };
  table.add_job(
      "clean_capture", {"id", "cleaners"},
      [&db, &runner, report_progress](const Args& args) -> JobWork {
        return [&db, &runner, report_progress, id = args.i64("id"),
                ids = cleaners::checked_cleaners(args.strings("cleaners"))](const JobContext& job) {
          const auto record = store::getCapture(db, id);
          if (!record) throw Error(kCaptureGone);
          return store::record_view(
              store::cleanCapture(db, *record, ids, runner, report_progress(job), job.stop));
        };
      },
      kCleaningJob);
}

}  // namespace

void add_engine_commands(CommandTable& table, EngineServices& engine) {
  add_settings_commands(table, engine.db);
  add_capture_store_commands(table, engine.db);
  add_rendering_commands(table, engine.db, engine.clipboard);
  add_cleaning_commands(table, engine.db, engine.runner);
  add_document_commands(table, engine);
}

}  // namespace vantu::app
