/*
 * Turns two accelerator texts into facility registrations and collects refusals as data instead of
 * letting them escape. set_shortcuts clears the facility, register_one adds a conflict when a
 * registration throws, and the finished conflict list decides which hints are shown.
 */
#include "app/shortcuts/shortcuts.h"

#include <algorithm>
#include <exception>

#include "core/base/errors.h"

namespace vantu::app {
namespace {

// Folds only A to Z, so 'G' (71) becomes 'g' (103) and other letters must match exactly. The size
// check comes first because std::equal reads as many characters from b as a has.
bool equal_ignoring_ascii_case(const QString& a, const QString& b) {
  const auto lower = [](QChar c) {
    return (c >= 'A' && c <= 'Z') ? QChar(c.unicode() + ('a' - 'A')) : c;
  };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&lower](QChar x, QChar y) { return lower(x) == lower(y); });
}

bool has_conflict(const std::vector<ShortcutConflict>& conflicts, const QString& action) {
  return std::any_of(conflicts.begin(), conflicts.end(),
                     [&action](const ShortcutConflict& c) { return c.action == action; });
}

}  // namespace

json::Json to_json(const ShortcutConflict& conflict) {
  json::Json out;
  out["action"] = conflict.action.toStdString();
  out["accelerator"] = conflict.accelerator.toStdString();
  out["reason"] = conflict.reason.toStdString();
  return out;
}

json::Json to_json(const std::vector<ShortcutConflict>& conflicts) {
  json::Json out = json::Json::array();
  for (const ShortcutConflict& conflict : conflicts) out.push_back(to_json(conflict));
  return out;
}

Shortcuts::Shortcuts(ShortcutFacility& facility, OnPress on_press, UpdateHints update_hints)
    : m_facility(facility),
      m_on_press(std::move(on_press)),
      m_update_hints(std::move(update_hints)) {}

void Shortcuts::register_one(const QString& action, const QString& accelerator,
                             std::vector<ShortcutConflict>& conflicts) {
  try {
    // The callback keeps this and its own copy of the action, so this object must outlive the
    // registration.
    m_facility.register_shortcut(accelerator, [this, action] { m_on_press(action); });
  } catch (...) {
    conflicts.push_back(
        {action, accelerator, QString::fromStdString(message_of(std::current_exception()))});
  }
}

std::vector<ShortcutConflict> Shortcuts::set_shortcuts(const QString& capture,
                                                       const QString& collect) {
  m_facility.unregister_all();
  std::vector<ShortcutConflict> conflicts;
  std::optional<QString> capture_hint;
  std::optional<QString> collect_hint;
  // Compares text only: Control+Shift+G and ctrl+shift+g count as different, and refusing the
  // second is left to the facility. For equal texts the collect conflict is recorded before the
  // capture is tried, so it comes first.
  if (equal_ignoring_ascii_case(capture, collect)) {
    conflicts.push_back({kCollectAction, collect, kSameAsCaptureReason});
    register_one(kCaptureAction, capture, conflicts);
    if (!has_conflict(conflicts, kCaptureAction)) capture_hint = capture;
  } else {
    register_one(kCaptureAction, capture, conflicts);
    register_one(kCollectAction, collect, conflicts);
    if (!has_conflict(conflicts, kCaptureAction)) capture_hint = capture;
    if (!has_conflict(conflicts, kCollectAction)) collect_hint = collect;
  }
  // Runs even when both were refused, so a hint from an earlier call is removed.
  m_update_hints(capture_hint, collect_hint);
  return conflicts;
}

// The texts are not kept, so another set_shortcuts call is needed to bring the shortcuts back.
void Shortcuts::pause_shortcuts() { m_facility.unregister_all(); }

}  // namespace vantu::app
