// The background work of every start: register both shortcuts from the settings, hand a first run
// to the first-run setup (or mark an existing user onboarded), send the user to the settings when
// a shortcut could not be registered, and purge captures past their retention now and every six
// hours. It runs natively; no page is loaded for it.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

#include "app/shortcuts/shortcuts.h"
#include "core/llm/model_status.h"
#include "core/store/database.h"

namespace vantu::app {

class Windows;

inline constexpr std::chrono::hours kMaintenanceInterval{6};

// An accelerator as the screens show it outside macOS: the pieces trimmed, empty ones dropped,
// Command, Cmd and Super shown as "Win", Control, CommandOrControl and CmdOrCtrl as "Ctrl", Option
// as "Alt", the arrow keys as arrows and Escape as "Esc", joined with "+". Pure.
QString accelerator_text(const QString& accelerator);

// The settings banner for shortcuts that could not be registered: their display texts joined by
// " and ", "couldn't be registered, probably because another app uses" them or it, and the advice
// to choose another. Pure.
QString conflict_banner(const std::vector<ShortcutConflict>& conflicts);

class Engine : public QObject {
 public:
  Engine(store::Database& db, Shortcuts& shortcuts, Windows& windows,
         std::function<llm::ModelStatus()> model_status);

  // The start-up work, then the maintenance now and every six hours. GUI thread.
  void start();

  // The retention purge with the stored retention; emits "captures-changed" to every window when
  // it deleted anything. Failures wait for the next round. GUI thread.
  void run_maintenance();

 private:
  store::Database& m_db;
  Shortcuts& m_shortcuts;
  Windows& m_windows;
  std::function<llm::ModelStatus()> m_model_status;
  QTimer m_timer;
};

}  // namespace vantu::app
