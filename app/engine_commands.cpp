// The engine commands: the pages' way to the store, to structuring and to rendering, which all
// run here rather than in the pages. Database work runs as tasks, each worker thread on its own
// connection; copying runs on the GUI thread, where the clipboard lives.
#include <QDateTime>

#include "app/commands.h"
#include "core/base/errors.h"
#include "core/base/platform.h"
#include "core/llm/model_status.h"
#include "core/llm/run_llama.h"
#include "core/ocr/recognise.h"
#include "core/store/capture_views.h"
#include "core/store/captures.h"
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

// A record as the lists and screens show it: its stored form with its title and shown text.
Json record_view(const store::CaptureRecord& record) {
  Json out = store::to_json(record);
  out["title"] = store::captureTitle(record).toStdString();
  out["shownPlainText"] = store::shownPlainText(record).toStdString();
  return out;
}

Json records_view(const std::vector<store::CaptureRecord>& records) {
  Json out = Json::array();
  for (const auto& record : records) out.push_back(record_view(record));
  return out;
}

Json optional_text(const std::optional<QString>& text) {
  return text ? Json(text->toStdString()) : Json(nullptr);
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
  table.add("read_setting", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, key = args.string("key")] { return optional_text(store::readSetting(db, key)); };
  });
  table.add("read_last_region", Runs::Task, [&db](const Args&) -> Work {
    return [&db] {
      const auto region = store::readLastRegion(db);
      return region ? store::to_json(*region) : Json(nullptr);
    };
  });
  table.add("read_last_auto_copy", Runs::Task, [&db](const Args&) -> Work {
    return [&db] {
      const auto last = store::readLastAutoCopy(db);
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
  table.add("replace_parts", Runs::Task, [&db](const Args& args) -> Work {
    return [&db, id = args.i64("id"), parts = parts_arg(args), format = format_arg(args)] {
      return Json(store::replaceParts(db, id, parts, format));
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
  table.add("structure_capture", Runs::Task, [&table](const Args& args) -> Work {
    ocr::SelectionResult selection = decode_document(args, "selection", [](const Json& value) {
      if (!value.is_object()) throw Error("expected the selection's lines, width and height");
      ocr::SelectionResult result;
      result.lines = ocr::parse_tool_output(json::dump(value));
      result.width = value.value("width", 0u);
      result.height = value.value("height", 0u);
      return result;
    });
    return [&table, selection = std::move(selection)] {
      const auto run = [&table](const QString& prompt, const QString& schema,
                                const QStringList& runner_args) {
        return llm::run_llama(prompt, schema, runner_args, llm::kRunLimit, table.stop_token());
      };
      return structure::to_json(
          structure::structureCapture(selection, kOsName, llm::model_status(), run));
    };
  });
}

}  // namespace

void add_engine_commands(CommandTable& table, store::Database& db, store::Clipboard& clipboard) {
  add_settings_commands(table, db);
  add_capture_store_commands(table, db);
  add_structure_commands(table, db, clipboard);
}

}  // namespace vantu::app
