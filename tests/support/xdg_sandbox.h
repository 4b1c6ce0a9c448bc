// Test helper: points XDG_DATA_HOME, XDG_CACHE_HOME and XDG_CONFIG_HOME at a fresh temporary
// directory for the lifetime of the object, so tests never touch the user's real data, cache or
// autostart entry.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vantu::testing {

class XdgSandbox {
 public:
  XdgSandbox();
  ~XdgSandbox();
  XdgSandbox(const XdgSandbox&) = delete;
  XdgSandbox& operator=(const XdgSandbox&) = delete;

  QString root() const { return m_root.path(); }
  QString data_dir() const { return m_root.path() + "/data/app.vantu"; }
  QString cache_dir() const { return m_root.path() + "/cache/app.vantu"; }
  QString autostart_entry() const { return m_root.path() + "/config/autostart/app.vantu.desktop"; }

 private:
  QTemporaryDir m_root;
  QByteArray m_old_data;
  QByteArray m_old_cache;
  QByteArray m_old_config;
  bool m_had_data;
  bool m_had_cache;
  bool m_had_config;
};

}  // namespace vantu::testing
