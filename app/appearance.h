// The appearance of every window: the user's choice from Settings, or the desktop's colour scheme
// while they leave it to the system. A change of either reaches every window at once.
#pragma once

#include <QString>
#include <memory>

#include "app/system/color_scheme.h"
#include "app/system/desktop_scheme.h"
#include "core/store/database.h"

namespace vantu::app {

class Windows;

class Appearance {
 public:
  // Reads the stored choice (a store that cannot be read leaves it to the system) and gives the
  // windows the scheme. GUI thread.
  Appearance(store::Database& db, Windows& windows);

  // Stores the choice ("system", "light" or "dark") and applies it. Throws Error: "\"X\" is not an
  // appearance. Use system, light or dark." or the store's message. GUI thread.
  void choose(const QString& choice);

  // Reads the stored choice again (another process may have changed it) and applies it. Never
  // fails: a store that cannot be read keeps the current choice. GUI thread.
  void reload() noexcept;

  ColorScheme scheme() const { return m_scheme; }

 private:
  void apply();

  store::Database& m_db;
  Windows& m_windows;
  QString m_choice = QStringLiteral("system");
  ColorScheme m_scheme = ColorScheme::Light;
  std::unique_ptr<DesktopScheme> m_desktop;
};

}  // namespace vantu::app
