// Test helper: points XDG_DATA_HOME and XDG_CACHE_HOME at a fresh temporary directory for the
// lifetime of the object, so tests never touch the user's real data or cache.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace vantu::testing {

class XdgSandbox {
 public:
  XdgSandbox()
      : m_old_data(qgetenv("XDG_DATA_HOME")),
        m_old_cache(qgetenv("XDG_CACHE_HOME")),
        m_had_data(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
        m_had_cache(qEnvironmentVariableIsSet("XDG_CACHE_HOME")) {
    qputenv("XDG_DATA_HOME", (m_root.path() + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (m_root.path() + "/cache").toLocal8Bit());
  }
  ~XdgSandbox() {
    restore("XDG_DATA_HOME", m_had_data, m_old_data);
    restore("XDG_CACHE_HOME", m_had_cache, m_old_cache);
  }
  XdgSandbox(const XdgSandbox&) = delete;
  XdgSandbox& operator=(const XdgSandbox&) = delete;

  QString root() const { return m_root.path(); }
  QString data_dir() const { return m_root.path() + "/data/app.vantu"; }
  QString cache_dir() const { return m_root.path() + "/cache/app.vantu"; }

 private:
  static void restore(const char* name, bool had, const QByteArray& value) {
    if (had) {
      qputenv(name, value);
    } else {
      qunsetenv(name);
    }
  }

  QTemporaryDir m_root;
  QByteArray m_old_data;
  QByteArray m_old_cache;
  bool m_had_data;
  bool m_had_cache;
};

}  // namespace vantu::testing
