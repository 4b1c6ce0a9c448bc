/*
 * Brings stored settings into effect at launch and keeps the store within its retention while the
 * program runs. start() loads the settings, decides whether the welcome page opens, registers the
 * shortcuts with a callback for conflicts, then runs the maintenance once before starting the
 * timer that repeats it. Steps that touch the store catch their own failures, so a broken store
 * doesn't stop the later steps. The two free functions build the banner text that the conflict
 * callback sends to the settings page.
 */
#include "app/engine.h"

#include <QDateTime>
#include <QStringList>

#include "app/bridge/events.h"
#include "app/windows/placement.h"
#include "app/windows/windows.h"
#include "core/base/platform.h"
#include "core/store/captures.h"
#include "core/store/settings.h"

namespace vantu::app {
namespace {

// The match is exact and case-sensitive: "Cmd" becomes "Win", while "cmd", "Shift" or "G" come
// back unchanged.
QString display_piece(const QString& piece) {
  static const std::pair<const char*, const char*> kLabels[] = {
      {"Command", "Win"},    {"Cmd", "Win"},      {"Super", "Win"},    {"CommandOrControl", "Ctrl"},
      {"CmdOrCtrl", "Ctrl"}, {"Control", "Ctrl"}, {"Option", "Alt"},   {"Up", "\u2191"},
      {"Down", "\u2193"},    {"Left", "\u2190"},  {"Right", "\u2192"}, {"Escape", "Esc"},
  };
  for (const auto& [name, label] : kLabels) {
    if (piece == QLatin1String(name)) return QString::fromUtf8(label);
  }
  return piece;
}

}  // namespace

// "CmdOrCtrl + Shift++Up" splits into four pieces, one of them empty, and comes out as
// "Ctrl+Shift+↑".
QString accelerator_text(const QString& accelerator) {
  QStringList labels;
  for (const QString& piece : accelerator.split('+')) {
    const QString trimmed = piece.trimmed();
    if (!trimmed.isEmpty()) labels.append(display_piece(trimmed));
  }
  return labels.join('+');
}

// Expects at least one conflict, since an empty list would give a sentence without a subject; the
// callback in start() returns before that.
QString conflict_banner(const std::vector<ShortcutConflict>& conflicts) {
  QStringList texts;
  for (const ShortcutConflict& conflict : conflicts) {
    texts.append(accelerator_text(conflict.accelerator));
  }
  return texts.join(QStringLiteral(" and ")) +
         QStringLiteral(" couldn't be registered, probably because another app uses ") +
         (conflicts.size() > 1 ? QStringLiteral("them") : QStringLiteral("it")) +
         QStringLiteral(". Choose a different shortcut below.");
}

Engine::Engine(store::Database& db, Shortcuts& shortcuts, Windows& windows,
               std::function<llm::ModelStatus()> model_status)
    : m_db(db),
      m_shortcuts(shortcuts),
      m_windows(windows),
      m_model_status(std::move(model_status)) {
  m_timer.setInterval(kMaintenanceInterval);
  connect(&m_timer, &QTimer::timeout, this, &Engine::run_maintenance);
}

void Engine::start() {
  // A store that cannot be read still leaves the default shortcuts working.
  store::Settings settings = store::default_settings(kOsName);
  // Stays false when loading throws, so an unreadable store isn't mistaken for a first run.
  bool settings_read = false;
  try {
    settings = store::loadSettings(m_db, kOsName);
    settings_read = true;
  } catch (...) {
  }

  bool welcomed = false;
  try {
    if (settings_read && !store::read_onboarded(m_db)) {
      // One capture is enough to prove earlier use, hence the limit of 1.
      const bool existing_user =
          m_model_status().ready() && !store::listCaptures(m_db, {}, false, 1).empty();
      if (existing_user) {
        store::saveSetting(m_db, store::kOnboardedKey, "true");
      } else {
        m_windows.show_main(QStringLiteral("welcome"));
        // Set only after show_main returns, so a failed welcome doesn't suppress the conflict
        // banner.
        welcomed = true;
      }
    }
  } catch (...) {
    // Nothing reports start-up failures in this build; the next start tries again.
  }

  // The desktop may answer later (the Wayland portal). One without a shortcut service refuses the
  // shortcuts at every start; its settings page shows the commands to bind instead of a banner.
  m_shortcuts.set_shortcuts(
      settings.captureShortcut, settings.collectShortcut,
      [this, welcomed](const std::vector<ShortcutConflict>& conflicts) {
        // The welcome page stays in front even if a shortcut was refused.
        if (welcomed || conflicts.empty() || !m_shortcuts.available()) return;
        try {
          m_windows.show_main("settings?error=" + percent_encode(conflict_banner(conflicts)));
        } catch (...) {
        }
      });

  // The timer's first timeout comes a full interval after its start, so the first purge is run by
  // hand.
  run_maintenance();
  m_timer.start();
}

void Engine::run_maintenance() {
  try {
    // Read afresh each round, so a changed retention applies without a restart.
    const store::Settings settings = store::loadSettings(m_db, kOsName);
    const auto deleted =
        store::purgeExpired(m_db, settings.retentionDays, QDateTime::currentDateTimeUtc());
    if (deleted > 0)
      m_windows.emit_all(QString::fromLatin1(events::kCapturesChanged), QStringLiteral("null"));
  } catch (...) {
    // Tried again at the next interval.
  }
}

}  // namespace vantu::app
