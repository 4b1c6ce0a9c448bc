// The Wayland side of global shortcuts: the freedesktop GlobalShortcuts portal. Each bind closes
// the application's session and opens a new one that holds the shortcuts with their descriptions
// and preferred triggers; the desktop answers with the trigger it gave each (or none), and sends
// Activated for each press. The session's token stays "vantu", so the desktop keeps one entry for
// the application in its own shortcut settings (KDE names it after the token) and the person's
// choices there stand.
//
// The shortcuts travel in CreateSession's options as well as in BindShortcuts: KDE Plasma 5.27
// binds them only from CreateSession (its BindShortcuts opens the desktop's settings instead) and
// answers with the bound shortcuts there; a desktop that answers CreateSession without them is
// asked with BindShortcuts, as the portal documents.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app/shortcuts/accelerator.h"
#include "app/shortcuts/shortcut_facility.h"

namespace vantu::app {

// How long the desktop may take to bind, a confirmation dialog of its own included.
inline constexpr std::chrono::seconds kBindPatience{60};

// One shortcut as the portal carries it: its id and its properties (description,
// preferred_trigger; trigger_description in answers).
struct PortalShortcut {
  QString id;
  QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

// The D-Bus form (sa{sv}).
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// The accelerator as the shortcuts specification writes a trigger: CTRL, ALT, SHIFT and LOGO, then
// the key's XKB key-symbol name ("CTRL+SHIFT+g"). Pure.
QString xdg_trigger(const Accelerator& accelerator);

// The refusals among `asked` in the desktop's answer `bound`: a shortcut missing from it or bound
// to no key (another application holds the combination), or bound to a key other than the one
// asked for (the desktop keeps the person's earlier choice). A trigger text that does not read as
// a key sequence counts as the one asked for. Pure.
ShortcutRefusals refusals_of(const std::vector<ShortcutRequest>& asked,
                             const PortalShortcuts& bound);

class PortalShortcutFacility : public QObject, public ShortcutFacility {
  Q_OBJECT

 public:
  explicit PortalShortcutFacility(QDBusConnection bus);
  ~PortalShortcutFacility() override;

  // Only one request to the desktop is under way at a time: a bind asked for meanwhile waits for
  // it, and a bind that a newer one replaces before it started answers with no refusals, having
  // changed nothing.
  void bind(std::vector<ShortcutRequest> requests,
            std::function<void(ShortcutRefusals)> done) override;
  void unbind_all() override;
  bool available() const override { return true; }

 private Q_SLOTS:
  // Activated(session_handle, shortcut_id, timestamp, options).
  void on_activated(const QDBusMessage& message);

 private:
  struct Pending {
    std::vector<ShortcutRequest> requests;
    std::function<void(ShortcutRefusals)> done;
  };

  void start(Pending pending);
  void create_session(Pending pending, ShortcutRefusals refusals, PortalShortcuts shortcuts);
  void bind_in_session(const QString& session, Pending pending, ShortcutRefusals refusals,
                       PortalShortcuts shortcuts);
  // The request to the desktop is over: `session` is open (or empty), holding `requests`.
  void finish(const QString& session, Pending pending, ShortcutRefusals refusals);
  void close_session(const QString& session);

  QDBusConnection m_bus;
  QString m_session;
  std::map<QString, std::function<void()>> m_presses;
  bool m_busy = false;
  // Set by unbind_all and by a newer bind while a request is under way: its session is closed
  // when it opens.
  bool m_superseded = false;
  std::optional<Pending> m_waiting;
};

}  // namespace vantu::app
