#include "app/application.h"

#include <QCoreApplication>
#include <QTimer>
#include <exception>

#include "app/bridge/events.h"
#include "app/system/compositing.h"
#include "app/system/file_chooser.h"
#include "core/base/errors.h"
#include "core/llm/model_runner.h"
#include "core/llm/model_status.h"
#include "core/store/settings.h"

namespace vantu::app {
namespace {

// Time for the tray menu to leave the screen before a capture photographs it.
constexpr int kMenuSettleMs = 150;

// How long the settings keep the reading model loaded; the default when the store cannot say.
std::optional<std::chrono::milliseconds> keep_time(store::Database& db) {
  try {
    return store::keep_model_loaded_time(
        store::readSetting(db, store::kKeepModelLoadedKey).value_or(QString()));
  } catch (const Error&) {
    return store::keep_model_loaded_time(QString());
  }
}

}  // namespace

Application::~Application() {
  llm::keep_model_loaded({});
  llm::release_model();
}

void Application::begin_capture_or_report(const QString& mode) {
  try {
    capture->begin_capture(mode);
  } catch (...) {
    windows->report_capture_error(QString::fromStdString(message_of(std::current_exception())));
  }
}

void Application::collect_pressed() {
  if (!windows->is_open(kCollectLabel)) {
    try {
      windows->open_collect();
    } catch (...) {
    }
    return;
  }
  windows->emit_to(kCollectLabel, QString::fromLatin1(events::kCollectShortcut),
                   QStringLiteral("null"));
}

void Application::on_tray_choice(const QString& id) {
  if (id == kCaptureItem || id == kRepeatItem) {
    const QString mode = id == kCaptureItem ? QStringLiteral("single") : QStringLiteral("repeat");
    // The wait runs on the event loop, which leaves the GUI thread free to take the menu down.
    // `mode` is copied because this function has returned by the time the timer fires.
    QTimer::singleShot(kMenuSettleMs, [this, mode] { begin_capture_or_report(mode); });
  } else if (id == kCollectItem) {
    collect_pressed();
  } else if (id == kDocumentItem) {
    try {
      windows->open_documents();
    } catch (...) {
      windows->report_capture_error(QString::fromStdString(message_of(std::current_exception())));
    }
  } else if (id == kTimelineItem || id == kSettingsItem) {
    try {
      windows->show_main(id);
    } catch (...) {
    }
  } else if (id == kQuitItem) {
    QCoreApplication::exit(0);
  }
}

void Application::on_shortcut(const QString& action) {
  if (action == kCaptureAction) {
    begin_capture_or_report(QStringLiteral("single"));
  } else if (action == kCollectAction) {
    collect_pressed();
  }
}

void Application::on_request(const QString& request) {
  if (request == kCaptureAction || request == kCollectAction) {
    on_shortcut(request);
    return;
  }
  try {
    windows->show_main(QStringLiteral("timeline"));
  } catch (...) {
  }
}

void Application::build() {
  windows = std::make_unique<Windows>(
      commands, handed_files,
      WebHostSetup{[this] { return screenshot_response(capture_state); },
                   [](const QUrl& url) {
                     try {
                       open_url(url.toString());
                     } catch (...) {
                     }
                   },
                   [this] {
                     return PageLook{QString::fromLatin1(scheme_name(windows->color_scheme())),
                                     compositing_manager_running()};
                   },
                   [](QWidget* view, const QStringList& accepted_types) {
                     return choose_file_to_open(
                         view, QStringLiteral("Choose a document"),
                         filters_for(QStringLiteral("Documents"), accepted_types));
                   }});
  appearance = std::make_unique<Appearance>(db, *windows);
  platform = make_platform();
  capture =
      std::make_unique<Capture>(capture_state, *windows, *platform.displays, *platform.chooser);
  shortcuts = std::make_unique<Shortcuts>(
      *platform.shortcuts, [this](const QString& action) { on_shortcut(action); },
      [this](const std::optional<QString>& capture_hint,
             const std::optional<QString>& collect_hint) {
        update_tray_hints(tray_state, capture_hint, collect_hint);
      });
  // Every model run of the app goes through the one runner the process chooses, which keeps the
  // model loaded as long as the settings say.
  llm::ModelRunner& runner = llm::model_runner();
  llm::keep_model_loaded(
      [settings = std::make_shared<store::Database>(db.path())] { return keep_time(*settings); });
  services = std::make_unique<AppServices>(AppServices{capture_state, *capture, *windows,
                                                       *shortcuts, clipboard, db, *appearance,
                                                       *platform.displays, runner});
  engine_services =
      std::make_unique<EngineServices>(EngineServices{db, clipboard, handed_files, runner});
  add_app_commands(commands, *services);
  add_engine_commands(commands, *engine_services);
  tray = std::make_unique<Tray>(tray_state, [this](const QString& id) { on_tray_choice(id); });
  engine = std::make_unique<Engine>(db, *shortcuts, *windows, [] { return llm::model_status(); });
  // What vantu-cli changes meanwhile reaches every window: the lists reload, the appearance
  // follows.
  store_watch = std::make_unique<StoreWatch>(db, [this] {
    windows->emit_all(QString::fromLatin1(events::kCapturesChanged), QStringLiteral("null"));
    appearance->reload();
    if (keep_time(db) == std::chrono::milliseconds(0)) llm::release_model();
  });
}

}  // namespace vantu::app
