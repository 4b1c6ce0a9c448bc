#include "app/commands.h"

#include <QCoreApplication>
#include <chrono>
#include <future>
#include <memory>

#include "app/appearance.h"
#include "app/bridge/events.h"
#include "app/capture/capture.h"
#include "app/gui_thread_clipboard.h"
#include "app/shortcuts/shortcuts.h"
#include "app/system/desktop.h"
#include "app/system/system_info.h"
#include "app/windows/windows.h"
#include "core/base/autostart.h"
#include "core/base/errors.h"
#include "core/flows/capture_flow.h"
#include "core/llm/download_model.h"
#include "core/llm/model_status.h"
#include "core/ocr/ocr_image.h"
#include "core/ocr/recogniser.h"
#include "core/store/settings.h"
#include "core/structure/tree_json.h"

namespace vantu::app {
namespace {

using json::Json;

// A command without arguments whose work is `run`.
template <typename Run>
Prepare without_args(Run run) {
  // `run` is copied into both closures, so it may be a temporary at the call; whatever it captured
  // by reference must still live when the work runs.
  return [run](const Args&) -> Work { return run; };
}

void add_system_commands(CommandTable& table, AppServices& app) {
  table.add("app_info", Runs::Main, {}, without_args([] { return app_info(); }));
  table.add("screen_permission", Runs::Main, {},
            without_args([&app] { return Json(app.displays.permission()); }));
  // No Linux desktop has a settings page for this: X11 asks no permission, and a Wayland
  // desktop's portal asks in its own dialog when a screenshot is taken.
  table.add("open_screen_settings", Runs::Main, {}, without_args([] { return Json(nullptr); }));
}

SelectionRequest selection_request(const Args& args) {
  return SelectionRequest{args.f64("x"), args.f64("y"), args.f64("w"), args.f64("h"),
                          args.f64("viewWidth")};
}

// The recognition tool in the languages of the settings as they are now.
ocr::ToolRecogniser recogniser_of(store::Database& db) {
  return ocr::ToolRecogniser(store::recognition_languages(db));
}

// A capture from the selection to its end: the region is remembered (even when the rest fails, so
// "repeat" finds it), the area cropped and recognised, its lines structured; in a collect session
// the part is handed back for the collect window, otherwise the capture is kept (saved, and copied
// unless cleaners will run first) and its id handed back.
Json read_selection(AppServices& app, const SelectionRequest& request, double view_height,
                    bool collect, std::stop_token stop) {
  const store::LastRegion region{request.x, request.y,          request.w,
                                 request.h, request.view_width, view_height};
  store::saveSetting(app.db, store::kLastRegionKey, store::to_json(region));
  ocr::ToolRecogniser recogniser = recogniser_of(app.db);
  const structure::CapturePart part = flows::structure_selection(
      capture_selection(app.capture_state, request, recogniser), app.runner, stop);
  if (collect) return Json{{"part", structure::to_json(part)}};
  GuiThreadClipboard clipboard(app.clipboard, std::move(stop));
  return Json{{"captureId", flows::keep_capture(app.db, part, clipboard)}};
}

void add_capture_commands(CommandTable& table, AppServices& app) {
  table.add("start_capture", Runs::Main, {"mode"}, [&app](const Args& args) -> Work {
    return [&app, mode = args.string("mode")] {
      app.capture.begin_capture(mode);
      return Json(nullptr);
    };
  });
  // Pages fetch the screenshot from vantu://app/screenshot.png as raw bytes; through the channel
  // it travels as base64 text.
  table.add("get_screenshot", Runs::Main, {}, without_args([&app] {
              return Json(get_screenshot(app.capture_state).toBase64().toStdString());
            }));
  table.add("capture_selection", Runs::Task, {"x", "y", "w", "h", "viewWidth"},
            [&app](const Args& args) -> Work {
              return [&app, request = selection_request(args)] {
                ocr::ToolRecogniser recogniser = recogniser_of(app.db);
                return ocr::to_json(capture_selection(app.capture_state, request, recogniser));
              };
            });
  // The overlay's one call once the user lets go: answers {"part"} in "collect" mode, else
  // {"captureId"}.
  table.add_job("read_selection", {"x", "y", "w", "h", "viewWidth", "viewHeight", "mode"},
                [&app](const Args& args) -> JobWork {
                  return [&app, request = selection_request(args),
                          view_height = args.f64("viewHeight"),
                          collect = args.string("mode") == "collect"](const JobContext& job) {
                    return read_selection(app, request, view_height, collect, job.stop);
                  };
                });
  table.add("close_overlay", Runs::Main, {}, without_args([&app] {
              app.capture.close_overlay();
              return Json(nullptr);
            }));
  table.add("ocr_image", Runs::Task, {}, [&app](const Args& args) -> Work {
    if (!args.bytes()) throw Error(ocr::kExpectedRawBytesMessage);
    return [&app, body = *args.bytes()] {
      ocr::ToolRecogniser recogniser = recogniser_of(app.db);
      return ocr::to_json(ocr::ocr_image(body, recogniser));
    };
  });
}

void add_model_commands(CommandTable& table, llm::ModelRunner& runner) {
  table.add("model_status", Runs::Main, {},
            without_args([] { return llm::to_json(llm::model_status()); }));
  table.add_job("download_model", {}, [](const Args&) -> JobWork {
    return [](const JobContext& job) {
      llm::DownloadOptions options;
      options.stop = job.stop;
      options.on_progress = [&job](const llm::Progress& progress) {
        job.progress(QString::fromLatin1(events::kModelProgress), llm::to_json(progress));
      };
      return llm::to_json(llm::download_model(options));
    };
  });
  // A page's own model run goes the way every run of the app goes.
  table.add_job("run_llama", {"prompt", "schema", "args"}, [&runner](const Args& args) -> JobWork {
    return [&runner, request = llm::ModelRequest{args.string("prompt"), args.string("schema"),
                                                 args.strings("args")}](const JobContext& job) {
      return Json(runner.run(request, job.stop).toStdString());
    };
  });
}

void add_window_commands(CommandTable& table, AppServices& app) {
  Windows& windows = app.windows;
  table.add("open_main", Runs::Main, {"route"}, [&windows](const Args& args) -> Work {
    return [&windows, route = args.string("route")] {
      windows.show_main(route);
      return Json(nullptr);
    };
  });
  table.add("show_panel", Runs::Main, {"captureId", "selection"},
            [&windows](const Args& args) -> Work {
              return [&windows, id = args.i64("captureId"), selection = args.rect("selection")] {
                windows.show_panel(id, selection);
                return Json(nullptr);
              };
            });
  table.add("open_collect", Runs::Main, {}, without_args([&windows] {
              windows.open_collect();
              return Json(nullptr);
            }));
  table.add("open_documents", Runs::Main, {}, without_args([&windows] {
              windows.open_documents();
              return Json(nullptr);
            }));
  table.add("close_window", Runs::Main, {"label"}, [&windows](const Args& args) -> Work {
    return [&windows, label = args.string("label")] {
      windows.close_window(label);
      return Json(nullptr);
    };
  });
  table.add("move_window", Runs::Main, {"label", "x", "y"}, [&windows](const Args& args) -> Work {
    return [&windows, label = args.string("label"), x = args.f64("x"), y = args.f64("y")] {
      windows.move_window(label, x, y);
      return Json(nullptr);
    };
  });
  // A press on a frameless window's header: the window manager moves the window with the pointer.
  table.add("start_window_move", Runs::Main, {"label"}, [&windows](const Args& args) -> Work {
    return [&windows, label = args.string("label")] {
      windows.start_move(label);
      return Json(nullptr);
    };
  });
  table.add("resize_window", Runs::Main, {"label", "width", "height"},
            [&windows](const Args& args) -> Work {
              return [&windows, label = args.string("label"), width = args.f64("width"),
                      height = args.f64("height")] {
                windows.resize_window(label, width, height);
                return Json(nullptr);
              };
            });
}

void add_shortcut_commands(CommandTable& table, AppServices& app) {
  Shortcuts& shortcuts = app.shortcuts;
  // A task that waits for the desktop's answer, which the portal gives later, while the GUI thread
  // goes on serving.
  table.add(
      "set_shortcuts", Runs::Task, {"capture", "collect"},
      [&table, &shortcuts](const Args& args) -> Work {
        return [&table, &shortcuts, capture = args.string("capture"),
                collect = args.string("collect")] {
          auto answer = std::make_shared<std::promise<std::vector<ShortcutConflict>>>();
          std::future<std::vector<ShortcutConflict>> conflicts = answer->get_future();
          QMetaObject::invokeMethod(
              QCoreApplication::instance(), [&shortcuts, capture, collect, answer] {
                shortcuts.set_shortcuts(capture, collect,
                                        [answer](std::vector<ShortcutConflict> found) {
                                          answer->set_value(std::move(found));
                                        });
              });
          // The application may end first; then nothing more is registered anyway.
          while (conflicts.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            if (table.stop_token().stop_requested()) return Json::array();
          }
          return to_json(conflicts.get());
        };
      });
  table.add("shortcut_service", Runs::Main, {}, without_args([&shortcuts] {
              return shortcut_service(shortcuts.available(),
                                      QCoreApplication::applicationFilePath());
            }));
  table.add("pause_shortcuts", Runs::Main, {}, without_args([&shortcuts] {
              shortcuts.pause_shortcuts();
              return Json(nullptr);
            }));
}

void add_desktop_commands(CommandTable& table, AppServices& app) {
  SystemClipboard& clipboard = app.clipboard;
  table.add("clipboard_write_text", Runs::Main, {"text"}, [&clipboard](const Args& args) -> Work {
    return [&clipboard, text = args.string("text")] {
      clipboard.writeText(text);
      return Json(nullptr);
    };
  });
  table.add("clipboard_write_html", Runs::Main, {"html", "altText"},
            [&clipboard](const Args& args) -> Work {
              return [&clipboard, html = args.string("html"), alt = args.string("altText")] {
                clipboard.writeHtml(html, alt);
                return Json(nullptr);
              };
            });
  table.add("autostart_enable", Runs::Main, {}, without_args([] {
              autostart_enable(QCoreApplication::applicationFilePath());
              return Json(nullptr);
            }));
  table.add("autostart_disable", Runs::Main, {}, without_args([] {
              autostart_disable();
              return Json(nullptr);
            }));
  table.add("autostart_is_enabled", Runs::Main, {},
            without_args([] { return Json(autostart_is_enabled()); }));
  // The appearance is applied natively: every window changes at once, the calling one included.
  table.add("set_appearance", Runs::Main, {"appearance"}, [&app](const Args& args) -> Work {
    return [&app, choice = args.string("appearance")] {
      app.appearance.choose(choice);
      return Json(nullptr);
    };
  });
  table.add("open_url", Runs::Main, {"url"}, [](const Args& args) -> Work {
    return [url = args.string("url")] {
      open_url(url);
      return Json(nullptr);
    };
  });
}

}  // namespace

void add_app_commands(CommandTable& table, AppServices& app) {
  add_system_commands(table, app);
  add_capture_commands(table, app);
  add_model_commands(table, app.runner);
  add_window_commands(table, app);
  add_shortcut_commands(table, app);
  add_desktop_commands(table, app);
}

}  // namespace vantu::app
