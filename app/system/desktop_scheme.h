// What the desktop says about its colour scheme: the freedesktop appearance portal's
// "color-scheme", read once at start and followed through its SettingChanged signal, and whether
// the Qt palette is dark, followed through palette changes. Nothing blocks: without a session bus
// or a portal the portal's value stays unknown.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QDBusMessage;

namespace vantu::app {

class DesktopScheme : public QObject {
  Q_OBJECT

 public:
  // `changed` runs on the GUI thread whenever either value changes. GUI thread.
  explicit DesktopScheme(std::function<void()> changed);

  std::optional<std::uint32_t> portal_value() const { return m_portal_value; }
  bool palette_dark() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private Q_SLOTS:
  // SettingChanged(namespace, key, value).
  void on_setting_changed(const QDBusMessage& message);

 private:
  void set_portal_value(std::optional<std::uint32_t> value);

  std::function<void()> m_changed;
  std::optional<std::uint32_t> m_portal_value;
};

}  // namespace vantu::app
