// The capture and collect shortcuts as the pages set them: every call starts from nothing
// registered, registers the capture shortcut and then the collect shortcut, reports the ones that
// could not be registered, and shows the registered ones beside their tray items.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "app/shortcuts/shortcut_facility.h"
#include "core/base/json.h"

namespace vantu::app {

inline constexpr char kCaptureAction[] = "capture";
inline constexpr char kCollectAction[] = "collect";
inline constexpr char kSameAsCaptureReason[] = "it's already your Capture shortcut";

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

class Shortcuts {
 public:
  // Runs on the GUI thread when a registered shortcut is pressed, with its action.
  using OnPress = std::function<void(const QString& action)>;
  // Shows the hints beside "Capture Text" and "Start Collect Session"; none removes one.
  using UpdateHints = std::function<void(const std::optional<QString>& capture,
                                         const std::optional<QString>& collect)>;

  Shortcuts(ShortcutFacility& facility, OnPress on_press, UpdateHints update_hints);

  // Registers both shortcuts afresh and gives the conflicts in the order they were found. A
  // collect text equal to the capture text (ignoring the case of ASCII letters) is a conflict of
  // its own and is not registered. Never fails. GUI thread.
  std::vector<ShortcutConflict> set_shortcuts(const QString& capture, const QString& collect);

  // Unregisters both; the tray hints stay as they are. Never fails. GUI thread.
  void pause_shortcuts();

 private:
  void register_one(const QString& action, const QString& accelerator,
                    std::vector<ShortcutConflict>& conflicts);

  ShortcutFacility& m_facility;
  OnPress m_on_press;
  UpdateHints m_update_hints;
};

}  // namespace vantu::app
