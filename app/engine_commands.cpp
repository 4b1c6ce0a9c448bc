// The engine commands: the pages' way to the store, to structuring, rendering and cleaning, which
// all run here rather than in the pages. Database work runs as tasks, each worker thread on its own
// connection; copying runs on the GUI thread, where the clipboard lives.
#include <QDateTime>

#include "app/bridge/events.h"
#include "app/commands.h"
#include "app/record_view.h"
#include "core/base/errors.h"
#include "core/base/platform.h"
#include "core/cleaners/cleaning_report.h"
#include "core/cleaners/pipeline.h"
#include "core/llm/model_status.h"
#include "core/ocr/languages.h"
#include "core/ocr/recognise.h"
#include "core/store/accelerator_check.h"
#include "core/store/capture_views.h"
#include "core/store/captures.h"
#include "core/store/clean_capture.h"
#include "core/store/clipboard.h"
#include "core/store/copy.h"
#include "core/store/database.h"
#include "core/store/settings.h"
#include "core/structure/renderers.h"
#include "core/structure/structuring.h"
#include "core/structure/tree_json.h"

namespace vantu::app {
namespace {

using json::Json;
using structure::Format;

constexpr char kCleaningJob[] = "cleaning";
constexpr char kCaptureGone[] =
    "This capture isn't available. It may have been deleted from your captures.";

// Runs a decoder of a JSON document argument, naming the argument when it fails.
template <typename Decode>
auto decode_document(const Args& args, const char* name, Decode decode) {
  const Json& value = args.value(name);
  try {
    return decode(value);
  } catch (const Error& e) {
    throw ArgError{name, e.message()};
  }
}

Format format_arg(const Args& args, const char* name = "format") {
  const QString text = args.string(name);
  const auto format = structure::parse_format(text.toStdString());
  if (!format) {
    throw ArgError{name, "unknown variant `" + text.toStdString() +
                             "`, expected one of `plain`, `rich`, `markdown`, `visual`"};
  }
  return *format;
}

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

std::vector<structure::CapturePart> parts_arg(const Args& args) {
  return decode_document(args, "parts",
                         [](const Json& value) { return structure::parts_from_json(value); });
}

Json optional_text(const std::optional<QString>& text) {
  return text ? Json(text->toStdString()) : Json(nullptr);
}

// A row of the captures list: what the row and the preview's caption show, without the parts, so
// that listing hundreds of captures stays one small answer.
Json timeline_row(const store::CaptureRecord& record) {
  const QString title = store::captureTitle(record);
  Json out;
  out["id"] = record.id;
  out["createdAt"] = record.createdAt.toStdString();
  out["kind"] = record.kind.toStdString();
  out["pinned"] = record.pinned;
  out["wordCount"] = record.wordCount;
  out["partCount"] = record.parts.size();
  out["sourceName"] = optional_text(record.sourceName);
  out["cleaned"] = record.cleaned.has_value();
  out["cleanedSummary"] = cleaners::describeReport(record.cleaned).toStdString();
  out["title"] = title.toStdString();
  out["snippet"] = store::capture_snippet(record, title).toStdString();
  return out;
}

Json records_view(const std::vector<store::CaptureRecord>& records) {
  Json out = Json::array();
  for (const auto& record : records) out.push_back(record_view(record));
  return out;
}

void add_settings_commands(CommandTable& table, store::Database& db) {
  table.add("load_settings", Runs::Task, [&db](const Args&) -> Work {
    return [&db] { return store::to_json(store::loadSettings(db, kOsName)); };
  });
  table.add("save_setting", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, key = args.string("key"), value = args.value("value")] {
      store::saveSetting(db, key, value);
      return Json(nullptr);
    };
  });
  // The languages the settings screen offers: every installed pack, by code and name.
  table.add("recognition_languages", Runs::Task, [](const Args&) -> Work {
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
  table.add("validate_accelerator", Runs::Main, [](const Args& args) -> Work {
    return [accelerator = args.string("accelerator")] {
      return optional_text(store::validateAccelerator(accelerator));
    };
  });
  table.add("read_setting", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, key = args.string("key")] { return optional_text(store::readSetting(db, key)); };
  });
  table.add("read_last_region", Runs::Task, [&db](const Args&) -> Work {
    return [&db] {
      const auto region = store::readLastRegion(db);
      return region ? store::to_json(*region) : Json(nullptr);
    };
  });
  // The repeat mode's question: the last region, and whether it fits an overlay of this size.
  table.add("read_repeat_region", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, width = args.f64("width"), height = args.f64("height")] {
      const auto region = store::readLastRegion(db);
      return Json{{"region", region ? store::to_json(*region) : Json(nullptr)},
                  {"fits", region && store::regionFits(*region, width, height)}};
    };
  });
  table.add("read_last_auto_copy", Runs::Task, [&db](const Args&) -> Work {
    return [&db] {
      const auto last = store::read_last_auto_copy(db);
      return last ? store::to_json(*last) : Json(nullptr);
    };
  });
}

void add_capture_store_commands(CommandTable& table, store::Database& db) {
  table.add("save_capture", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, parts = parts_arg(args), format = format_arg(args),
            kind = args.optional_string("kind").value_or(store::kKindCapture),
            source = args.optional_string("sourceName")] {
      return Json(store::saveCapture(db, parts, format, kind, source));
    };
  });
  table.add("get_capture", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, id = args.i64("id")] {
      const auto record = store::getCapture(db, id);
      return record ? record_view(*record) : Json(nullptr);
    };
  });
  table.add("get_captures", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, ids = args.i64_list("ids")] { return records_view(store::getCaptures(db, ids)); };
  });
  table.add("list_captures", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, search = args.optional_string("search").value_or(QString()),
            pinned = args.optional_boolean("pinnedOnly").value_or(false),
            limit = args.optional_i64("limit").value_or(store::kDefaultListLimit)] {
      return records_view(store::listCaptures(db, search, pinned, static_cast<int>(limit)));
    };
  });
  table.add("list_timeline", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, search = args.optional_string("search").value_or(QString()),
            pinned = args.optional_boolean("pinnedOnly").value_or(false),
            limit = args.optional_i64("limit").value_or(store::kDefaultListLimit)] {
      Json rows = Json::array();
      for (const auto& record : store::listCaptures(db, search, pinned, static_cast<int>(limit))) {
        rows.push_back(timeline_row(record));
      }
      return rows;
    };
  });
  table.add("replace_parts", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, id = args.i64("id"), parts = parts_arg(args), format = format_arg(args)] {
      return Json(store::replaceParts(db, id, parts, format));
    };
  });
  // Stores a cleaned version made by the page's own cleaning (a collect session), or clears it
  // with null.
  table.add("set_cleaned", Runs::Task, [&db](const Args& args) -> Work {
    std::optional<structure::CleanedVersion> cleaned;
    if (!args.value("cleaned").is_null()) {
      cleaned = decode_document(args, "cleaned", structure::cleaned_from_json);
    }
    return [&db, id = args.i64("id"), cleaned = std::move(cleaned)] {
      return Json(store::setCleaned(db, id, cleaned));
    };
  });
  table.add("set_pinned", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, id = args.i64("id"), pinned = args.boolean("pinned")] {
      return Json(store::setPinned(db, id, pinned));
    };
  });
  table.add("delete_capture", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, id = args.i64("id")] { return Json(store::deleteCapture(db, id)); };
  });
  table.add("restore_capture", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, record = decode_document(args, "record", store::record_from_json)] {
      store::restoreCapture(db, record);
      return Json(nullptr);
    };
  });
  table.add("delete_all_captures", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, include = args.boolean("includePinned")] {
      return Json(store::deleteAllCaptures(db, include));
    };
  });
  table.add("count_expired", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, days = args.i64("days")] {
      return Json(store::countExpired(db, days, QDateTime::currentDateTimeUtc()));
    };
  });
  table.add("purge_expired", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, days = args.i64("days")] {
      return Json(store::purgeExpired(db, days, QDateTime::currentDateTimeUtc()));
    };
  });
}

void add_structure_commands(CommandTable& table, store::Database& db, store::Clipboard& clipboard) {
  table.add("copy_captures", Runs::Main, [&db, &clipboard](const Args& args) -> Work {
    return [&db, &clipboard, ids = args.i64_list("ids"), format = format_arg(args),
            version = version_arg(args)] {
      return store::to_json(
          store::copyCaptures(store::getCaptures(db, ids), format, clipboard, version));
    };
  });
  // The captures list's preview: the parts to show of every capture, in the order given, rendered
  // together as a copy would put them on the clipboard.
  table.add("preview_captures", Runs::Task, [&db](const Args& args) -> Work {
    return
        [&db, ids = args.i64_list("ids"), format = format_arg(args), version = version_arg(args)] {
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
  table.add("render_parts", Runs::Task, [](const Args& args) -> Work {
    return [parts = parts_arg(args), format = format_arg(args)] {
      const structure::RenderedText rendered = structure::renderParts(parts, format);
      Json out;
      out["format"] = std::string(structure::format_name(rendered.format));
      out["text"] = rendered.text.toStdString();
      out["html"] = optional_text(rendered.html);
      return out;
    };
  });
  // What the collect window lists for each area: its title as a capture of its own, and its plain
  // rendering.
  table.add("area_views", Runs::Task, [](const Args& args) -> Work {
    return [parts = parts_arg(args)] {
      Json out = Json::array();
      for (const structure::CapturePart& part : parts) {
        store::CaptureRecord alone;
        alone.parts = {part};
        alone.plainText = structure::renderParts(alone.parts, Format::Plain).text;
        out.push_back(Json{{"title", store::captureTitle(alone).toStdString()},
                           {"plain", alone.plainText.toStdString()}});
      }
      return out;
    };
  });
  table.add_job("structure_capture", [](const Args& args) -> JobWork {
    ocr::SelectionResult selection = decode_document(args, "selection", [](const Json& value) {
      if (!value.is_object()) throw Error("expected the selection's lines, width and height");
      ocr::SelectionResult result;
      result.lines = ocr::parse_tool_output(json::dump(value));
      result.width = value.value("width", 0u);
      result.height = value.value("height", 0u);
      return result;
    });
    return [selection = std::move(selection)](const JobContext& job) {
      return structure::to_json(structure::structureCapture(
          selection, kOsName, llm::model_status(), structure::model_run(job.stop), job.stop));
    };
  });
}

// Cleaning runs as jobs of the kind "cleaning": a window cleans one thing at a time, and starting
// another cleaning stops the first, which then answers with the stop message and stores nothing.
// The cleaner ids are checked before the job starts, so an unknown one is refused with the
// catalogue's message.
void add_cleaning_commands(CommandTable& table, store::Database& db) {
  const auto report_progress = [](const JobContext& job) {
    return [&job](const cleaners::CleaningProgress& progress) {
      job.progress(QString::fromLatin1(events::kCleaningProgress), cleaners::to_json(progress));
    };
  };
  table.add_job(
      "clean_capture",
      [&db, report_progress](const Args& args) -> JobWork {
        return [&db, report_progress, id = args.i64("id"),
                ids = cleaners::checked_cleaners(args.strings("cleaners"))](const JobContext& job) {
          const auto record = store::getCapture(db, id);
          if (!record) throw Error(kCaptureGone);
          return record_view(store::cleanCapture(db, *record, ids,
                                                 cleaners::llama_model_run(job.stop),
                                                 report_progress(job), job.stop));
        };
      },
      kCleaningJob);
  table.add_job(
      "clean_parts",
      [report_progress](const Args& args) -> JobWork {
        return [report_progress, parts = parts_arg(args),
                ids = cleaners::checked_cleaners(args.strings("cleaners"))](const JobContext& job) {
          const cleaners::CleanResult result = cleaners::cleanParts(
              parts, {ids, cleaners::llama_model_run(job.stop), report_progress(job), job.stop});
          return structure::to_json(store::cleaned_version(result));
        };
      },
      kCleaningJob);
}

}  // namespace

void add_engine_commands(CommandTable& table, store::Database& db, store::Clipboard& clipboard,
                         HandedFiles& handed) {
  add_settings_commands(table, db);
  add_capture_store_commands(table, db);
  add_structure_commands(table, db, clipboard);
  add_cleaning_commands(table, db);
  add_document_commands(table, db, handed);
}

}  // namespace vantu::app
