#include "app/run.h"

#include <malloc.h>
#include <unistd.h>
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/app_state.h"
#include "app/bridge/command_table.h"
#include "app/bridge/events.h"
#include "app/capture/capture.h"
#include "app/commands.h"
#include "app/engine.h"
#include "app/shortcuts/shortcut_facility.h"
#include "app/shortcuts/shortcuts.h"
#include "app/single_instance.h"
#include "app/system/desktop.h"
#include "app/tray/tray.h"
#include "app/windows/windows.h"
#include "core/base/errors.h"
#include "core/base/paths.h"
#include "core/llm/model_status.h"
#include "core/store/database.h"

namespace vantu::app {
namespace {

// Time for the tray menu to leave the screen before a capture photographs it.
constexpr int kMenuSettleMs = 150;

void set_default_env(const char* name, const char* value) {
  if (!qEnvironmentVariableIsSet(name)) qputenv(name, value);
}

// The web views draw in software: no GPU driver is loaded into the process (on a machine without
// one that would be a software rasteriser of tens of megabytes), the engine's renderer stays
// small, and the engine can be loaded long after start. The attribute must be set before the
// application object exists; with no OpenGL integration it costs nothing until a view is made.
void prepare_web_engine() {
  set_default_env("QT_XCB_GL_INTEGRATION", "none");
  set_default_env("QT_QUICK_BACKEND", "software");
  // Chromium refuses to start its sandbox as root.
  if (geteuid() == 0) set_default_env("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Screenshots and their encodings are blocks of megabytes allocated and freed on every capture.
// A fixed threshold keeps them in mappings of their own, handed back to the system when freed;
// glibc's sliding threshold would otherwise move them onto the heap after the first capture,
// where a long-running tray application keeps them for good.
constexpr int kMmapThreshold = 1 << 20;

// Everything that lives from the end of start-up to the exit, in the order it is built.
struct Application {
  CaptureState capture_state;
  TrayState tray_state;
  CommandTable commands;
  store::Database db{store::Database::default_path()};
  SystemClipboard clipboard;
  std::unique_ptr<Windows> windows;
  std::unique_ptr<Capture> capture;
  std::unique_ptr<ShortcutFacility> facility;
  std::unique_ptr<Shortcuts> shortcuts;
  std::unique_ptr<Tray> tray;
  std::unique_ptr<Engine> engine;

  void begin_capture_or_report(const QString& mode) {
    try {
      capture->begin_capture(mode);
    } catch (...) {
      windows->report_capture_error(QString::fromStdString(message_of(std::current_exception())));
    }
  }

  void collect_pressed() {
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

  void on_tray_choice(const QString& id) {
    if (id == kCaptureItem || id == kRepeatItem) {
      const QString mode = id == kCaptureItem ? QStringLiteral("single") : QStringLiteral("repeat");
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

  void on_shortcut(const QString& action) {
    if (action == kCaptureAction) {
      begin_capture_or_report(QStringLiteral("single"));
    } else if (action == kCollectAction) {
      collect_pressed();
    }
  }

  void build() {
    windows = std::make_unique<Windows>(
        commands, WebHostSetup{[this] { return screenshot_response(capture_state); },
                               [](const QUrl& url) {
                                 try {
                                   open_url(url.toString());
                                 } catch (...) {
                                 }
                               }});
    capture = std::make_unique<Capture>(capture_state, *windows);
    facility = make_shortcut_facility();
    shortcuts = std::make_unique<Shortcuts>(
        *facility, [this](const QString& action) { on_shortcut(action); },
        [this](const std::optional<QString>& capture_hint,
               const std::optional<QString>& collect_hint) {
          update_tray_hints(tray_state, capture_hint, collect_hint);
        });
    AppServices services{capture_state, *capture, *windows, *shortcuts, clipboard, db};
    add_app_commands(commands, services);
    add_engine_commands(commands, db, clipboard);
    tray = std::make_unique<Tray>(tray_state, [this](const QString& id) { on_tray_choice(id); });
    engine = std::make_unique<Engine>(db, *shortcuts, *windows, [] { return llm::model_status(); });
  }
};

// The application keeps no log: Qt's own warnings (the web engine reports its graphics set-up, for
// one) go nowhere.
void discard_message(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int run(int argc, char** argv) {
  qInstallMessageHandler(discard_message);
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  prepare_web_engine();
  QApplication qt(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vantu"));
  QApplication::setApplicationVersion(QStringLiteral(VANTU_VERSION));
  QApplication::setDesktopFileName(QString::fromLatin1(paths::kAppId));
  // The application lives in the tray: closing its last window does not end it.
  QApplication::setQuitOnLastWindowClosed(false);

  std::unique_ptr<Application> app;
  try {
    app = std::make_unique<Application>();
    SingleInstance instance([&app] {
      try {
        app->windows->show_main(QStringLiteral("timeline"));
      } catch (...) {
      }
    });
    if (!instance.claim()) return 0;
    app->build();
    QTimer::singleShot(0, [&app] { app->engine->start(); });
    const int status = QApplication::exec();
    app->commands.stop_tasks();
    return status;
  } catch (...) {
    std::fprintf(stderr, "error while building Vantu: %s\n",
                 message_of(std::current_exception()).c_str());
    return 1;
  }
}

}  // namespace vantu::app
