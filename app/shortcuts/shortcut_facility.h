// The desktop's global-shortcut facility: key combinations that reach the application whichever
// window has the keyboard. One implementation per desktop system; make_shortcut_facility chooses.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace vantu::app {

class ShortcutFacility {
 public:
  virtual ~ShortcutFacility() = default;

  // Registers the accelerator text (accelerator.h); each press calls `on_press` on the GUI
  // thread, releases and key repeats call nothing. Throws Error with the facility's reason when
  // the text cannot be read, the combination is already registered here, or another application
  // holds it. GUI thread.
  virtual void register_shortcut(const QString& accelerator, std::function<void()> on_press) = 0;

  // Unregisters every shortcut registered here. Never fails. GUI thread.
  virtual void unregister_all() = 0;
};

// The facility of the running desktop session: the X server's key grabs under X11, and otherwise
// one that refuses every shortcut with the reason. Call after the QGuiApplication exists.
std::unique_ptr<ShortcutFacility> make_shortcut_facility();

}  // namespace vantu::app
