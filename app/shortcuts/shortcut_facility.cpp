// The one place that chooses the global-shortcut facility for the running session.
#include "app/shortcuts/shortcut_facility.h"

#include <QGuiApplication>

#include "app/shortcuts/accelerator.h"
#include "app/shortcuts/x11_shortcut_facility.h"
#include "core/base/errors.h"

namespace vantu::app {
namespace {

// Sessions without an X server (Wayland) get no global shortcuts yet; the reason says so.
class UnavailableShortcutFacility : public ShortcutFacility {
 public:
  void register_shortcut(const QString& accelerator, std::function<void()>) override {
    parse_accelerator(accelerator);
    throw Error("global shortcuts need an X11 session");
  }
  void unregister_all() override {}
};

}  // namespace

std::unique_ptr<ShortcutFacility> make_shortcut_facility() {
  // Platforms other than xcb may still answer for X11 (the offscreen one does) without a
  // connection to a server.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 && x11->connection()) return std::make_unique<X11ShortcutFacility>(x11->connection());
  return std::make_unique<UnavailableShortcutFacility>();
}

}  // namespace vantu::app
