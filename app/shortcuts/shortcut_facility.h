// The desktop's global-shortcut facility: key combinations that reach the application whichever
// window has the keyboard. One interface, a side for each desktop system (the platform layer
// chooses): the X server's key grabs, the freedesktop GlobalShortcuts portal, or, on a desktop that
// gives applications neither, a facility that refuses every shortcut and says why.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace vantu::app {

// One shortcut to bind: the action it starts (its id with the desktop), the description the
// desktop shows for it, the accelerator text (accelerator.h) and what a press does.
struct ShortcutRequest {
  QString action;
  QString description;
  QString accelerator;
  std::function<void()> on_press;
};

// Why each refused request could not be bound, by action: the facility's own words (a text it
// cannot read, a combination another application holds, a desktop that refused).
using ShortcutRefusals = std::map<QString, QString>;

class ShortcutFacility {
 public:
  virtual ~ShortcutFacility() = default;

  // Binds the requests in their order, replacing everything bound before. Each press of a bound
  // shortcut calls its `on_press` on the GUI thread; releases and key repeats call nothing.
  // `done` runs once on the GUI thread with the refusals: before bind returns where the desktop
  // answers at once, when it answers otherwise. Never fails. GUI thread.
  virtual void bind(std::vector<ShortcutRequest> requests,
                    std::function<void(ShortcutRefusals)> done) = 0;

  // Unbinds everything bound here; a bind still waiting for the desktop binds nothing. Never
  // fails. GUI thread.
  virtual void unbind_all() = 0;

  // Whether the desktop lets the application bind shortcuts at all. Where it does not, a shortcut
  // is bound in the desktop's own keyboard settings to `vantu --capture` or `vantu --collect`.
  virtual bool available() const = 0;
};

// The facility of a desktop that gives applications no global shortcuts: it refuses every
// request with `reason` (after any reason of the accelerator text itself).
class UnavailableShortcutFacility : public ShortcutFacility {
 public:
  explicit UnavailableShortcutFacility(QString reason) : m_reason(std::move(reason)) {}

  void bind(std::vector<ShortcutRequest> requests,
            std::function<void(ShortcutRefusals)> done) override;
  void unbind_all() override {}
  bool available() const override { return false; }

 private:
  QString m_reason;
};

}  // namespace vantu::app
