// The application object: everything that lives from the end of start-up to the exit, in the
// order it is built, and the handlers of the tray menu and the global shortcuts. The commands the
// pages call hold references into it, so it must outlive the command table's last task.
#pragma once

#include <QString>
#include <memory>

#include "app/app_state.h"
#include "app/appearance.h"
#include "app/bridge/command_table.h"
#include "app/capture/capture.h"
#include "app/commands.h"
#include "app/engine.h"
#include "app/platform/platform.h"
#include "app/shortcuts/shortcuts.h"
#include "app/store_watch.h"
#include "app/system/desktop.h"
#include "app/tray/tray.h"
#include "app/windows/windows.h"
#include "core/store/database.h"

namespace vantu::app {

struct Application {
  CaptureState capture_state;
  TrayState tray_state;
  CommandTable commands;
  HandedFiles handed_files;
  store::Database db{store::Database::default_path()};
  SystemClipboard clipboard;
  std::unique_ptr<Windows> windows;
  std::unique_ptr<Appearance> appearance;
  // The desktop system's side of screenshots, display choice and global shortcuts.
  Platform platform;
  std::unique_ptr<Capture> capture;
  std::unique_ptr<Shortcuts> shortcuts;
  // What the commands act on; they keep a reference to it.
  std::unique_ptr<AppServices> services;
  std::unique_ptr<EngineServices> engine_services;
  std::unique_ptr<Tray> tray;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<StoreWatch> store_watch;

  // The model runner outlives the app: it stops asking the store and ends its server here, while
  // Qt is still up.
  ~Application();

  // Builds the windows, capture, shortcuts, commands, tray icon and engine. Throws Error when a
  // part cannot be built. GUI thread, once.
  void build();

  void on_tray_choice(const QString& id);
  void on_shortcut(const QString& action);
  // What a start of vantu asked for: "capture" or "collect" act as their shortcuts; anything else
  // opens the main window on the captures list.
  void on_request(const QString& request);

 private:
  void begin_capture_or_report(const QString& mode);
  void collect_pressed();
};

}  // namespace vantu::app
