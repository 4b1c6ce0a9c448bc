/*
 * Swaps the three XDG base directories for subdirectories of one temporary root and restores them
 * on destruction. The old values are read in the initialiser list, before the body overwrites
 * them.
 */
#include "tests/support/xdg_sandbox.h"

#include <QtGlobal>

namespace vantu::testing {
namespace {

// An unset variable and an empty one both read as an empty array, so the flag decides between
// removing and setting.
void restore(const char* name, bool had, const QByteArray& value) {
  if (had) {
    qputenv(name, value);
  } else {
    qunsetenv(name);
  }
}

}  // namespace

XdgSandbox::XdgSandbox()
    : m_old_data(qgetenv("XDG_DATA_HOME")),
      m_old_cache(qgetenv("XDG_CACHE_HOME")),
      m_old_config(qgetenv("XDG_CONFIG_HOME")),
      m_had_data(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
      m_had_cache(qEnvironmentVariableIsSet("XDG_CACHE_HOME")),
      m_had_config(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
  qputenv("XDG_DATA_HOME", (m_root.path() + "/data").toLocal8Bit());
  qputenv("XDG_CACHE_HOME", (m_root.path() + "/cache").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (m_root.path() + "/config").toLocal8Bit());
}

// This body runs before the members are destroyed, so the variables no longer name the temporary
// directory when m_root removes it.
XdgSandbox::~XdgSandbox() {
  restore("XDG_DATA_HOME", m_had_data, m_old_data);
  restore("XDG_CACHE_HOME", m_had_cache, m_old_cache);
  restore("XDG_CONFIG_HOME", m_had_config, m_old_config);
}

}  // namespace vantu::testing
