// The tray icon and its menu: how captures start in daily use besides the shortcuts. The menu
// opens on a left click as well; the "Capture Text" and "Start Collect Session" items show the
// registered shortcuts beside them.
#pragma once

#include <QMenu>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <optional>

#include "app/app_state.h"

namespace vantu::app {

// The menu items' ids, top to bottom.
inline constexpr char kCaptureItem[] = "capture";
inline constexpr char kRepeatItem[] = "repeat";
inline constexpr char kCollectItem[] = "collect";
inline constexpr char kDocumentItem[] = "document";
inline constexpr char kTimelineItem[] = "timeline";
inline constexpr char kSettingsItem[] = "settings";
inline constexpr char kQuitItem[] = "quit";

class Tray {
 public:
  // Runs on the GUI thread with the id of the item the user chose.
  using OnChoice = std::function<void(const QString& id)>;

  // Builds the menu and the icon, stores the two hint-carrying items in `state` and shows the
  // icon (setup_tray). GUI thread.
  Tray(TrayState& state, const OnChoice& on_choice);
  ~Tray();

  QMenu& menu() { return *m_menu; }

 private:
  std::unique_ptr<QMenu> m_menu;
  std::unique_ptr<QSystemTrayIcon> m_icon;
};

// Shows the accelerator texts beside "Capture Text" and "Start Collect Session"; none removes the
// hint. A text that cannot be read shows no hint. Never fails. GUI thread.
void update_tray_hints(TrayState& state, const std::optional<QString>& capture,
                       const std::optional<QString>& collect);

}  // namespace vantu::app
