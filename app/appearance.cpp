#include "app/appearance.h"

#include "app/windows/windows.h"
#include "core/base/platform.h"
#include "core/store/settings.h"

namespace vantu::app {

Appearance::Appearance(store::Database& db, Windows& windows) : m_db(db), m_windows(windows) {
  m_desktop = std::make_unique<DesktopScheme>([this] { apply(); });
  reload();
}

void Appearance::choose(const QString& choice) {
  const json::Json value = store::setting_value_from_text(store::kAppearanceKey, choice);
  store::saveSetting(m_db, store::kAppearanceKey, value);
  m_choice = choice;
  apply();
}

void Appearance::reload() noexcept {
  try {
    m_choice = store::loadSettings(m_db, kOsName).appearance;
  } catch (...) {
    // The windows keep the appearance they have.
  }
  apply();
}

void Appearance::apply() {
  m_scheme = color_scheme(m_choice, m_desktop->portal_value(), m_desktop->palette_dark());
  m_windows.set_color_scheme(m_scheme);
}

}  // namespace vantu::app
