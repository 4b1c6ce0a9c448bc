// The capture and collect shortcuts as the pages set them: every call starts from nothing
// registered, registers the capture shortcut and then the collect shortcut, reports the ones that
// could not be registered, and shows the registered ones beside their tray items.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/shortcuts/shortcut_facility.h"
#include "core/base/json.h"

namespace vantu::app {

inline constexpr char kCaptureAction[] = "capture";
inline constexpr char kCollectAction[] = "collect";
inline constexpr char kSameAsCaptureReason[] = "it's already your Capture shortcut";
// What the desktop shows for each shortcut where it lists them: the tray items' labels.
inline constexpr char kCaptureDescription[] = "Capture Text";
inline constexpr char kCollectDescription[] = "Start Collect Session";

// A shortcut that could not be registered.
struct ShortcutConflict {
  QString action;       // "capture" or "collect"
  QString accelerator;  // exactly as passed
  QString reason;

  bool operator==(const ShortcutConflict&) const = default;
};

// {"action", "accelerator", "reason"} in that order.
json::Json to_json(const ShortcutConflict& conflict);
json::Json to_json(const std::vector<ShortcutConflict>& conflicts);

// What the settings page shows about the desktop's shortcuts: {"available": whether the desktop
// lets the application register them, "captureCommand", "collectCommand": the command lines that
// start a capture or a collect session, `program` quoted for a shell where it needs it, followed by
// " --capture" or " --collect", to bind in the desktop's keyboard settings}. Pure.
json::Json shortcut_service(bool available, const QString& program);

class Shortcuts {
 public:
  // Runs on the GUI thread when a registered shortcut is pressed, with its action.
  using OnPress = std::function<void(const QString& action)>;
  // Shows the hints beside "Capture Text" and "Start Collect Session"; none removes one.
  using UpdateHints = std::function<void(const std::optional<QString>& capture,
                                         const std::optional<QString>& collect)>;

  // Receives the conflicts of one set_shortcuts, on the GUI thread.
  using Answer = std::function<void(std::vector<ShortcutConflict>)>;

  Shortcuts(ShortcutFacility& facility, OnPress on_press, UpdateHints update_hints);

  // Registers both shortcuts afresh and gives `answer` the conflicts in the order they were found,
  // once the desktop has answered (before the call returns where it answers at once). A collect
  // text equal to the capture text (ignoring the case of ASCII letters) is a conflict of its own
  // and is not registered. The tray hints follow the answer of the latest call only. Never fails.
  // GUI thread.
  void set_shortcuts(const QString& capture, const QString& collect, Answer answer);

  // Unregisters both; the tray hints stay as they are. Never fails. GUI thread.
  void pause_shortcuts();

  // Whether the desktop lets the application register shortcuts at all (ShortcutFacility).
  bool available() const { return m_facility.available(); }

 private:
  ShortcutFacility& m_facility;
  OnPress m_on_press;
  UpdateHints m_update_hints;
  std::uint64_t m_latest = 0;
};

}  // namespace vantu::app
