/*
 * Builds the tray menu from one table and shows it from a tray icon. Each action reports its id
 * through on_choice. The constructor also hands the capture and collect actions to TrayState, and
 * update_tray_hints later reaches them there to change the shortcut texts.
 */
#include "app/tray/tray.h"

#include <QCursor>

#include "app/shortcuts/accelerator.h"
#include "app/system/app_icon.h"

namespace vantu::app {
namespace {

struct Item {
  const char* id;  // nullptr: a separator
  const char* label;
};

constexpr Item kItems[] = {
    {kCaptureItem, "Capture Text"},
    {kRepeatItem, "Capture Same Area Again"},
    {kCollectItem, "Start Collect Session"},
    {kDocumentItem, "Open Document\u2026"},
    {nullptr, nullptr},
    {kTimelineItem, "Open Vantu"},
    {kSettingsItem, "Settings\u2026"},
    {nullptr, nullptr},
    {kQuitItem, "Quit Vantu"},
};

// The hint is drawn beside the item only: the menu is the one widget that knows the action, and
// the widget context keeps the key from acting anywhere but in the open menu.
void show_hint(QAction* action, const std::optional<QString>& accelerator) {
  if (!action) return;
  // Stays empty without an accelerator or when reading it throws, and setting an empty sequence
  // removes an earlier hint.
  QKeySequence sequence;
  if (accelerator) {
    try {
      sequence = key_sequence(parse_accelerator(*accelerator));
    } catch (...) {
      sequence = QKeySequence();
    }
  }
  action->setShortcut(sequence);
}

}  // namespace

Tray::Tray(TrayState& state, const OnChoice& on_choice) : m_menu(std::make_unique<QMenu>()) {
  TrayItems items;
  for (const Item& item : kItems) {
    if (!item.id) {
      m_menu->addSeparator();
      continue;
    }
    QAction* action = m_menu->addAction(QString::fromUtf8(item.label));
    const QString id = QString::fromLatin1(item.id);
    action->setObjectName(id);
    action->setShortcutContext(Qt::WidgetShortcut);
    // The lambda keeps its own copies of on_choice and id, since both outlast neither the
    // constructor nor the loop.
    QObject::connect(action, &QAction::triggered, m_menu.get(), [on_choice, id] { on_choice(id); });
    if (id == kCaptureItem) items.capture = action;
    if (id == kCollectItem) items.collect = action;
  }
  // The actions belong to the menu and are deleted with it.
  state.set(items);

  m_icon = std::make_unique<QSystemTrayIcon>(app_icon());
  m_icon->setToolTip(QStringLiteral("Vantu"));
  // The icon does not take ownership of the menu. m_icon is declared after m_menu, so it is
  // destroyed first.
  m_icon->setContextMenu(m_menu.get());
  QMenu* menu = m_menu.get();
  QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, menu,
                   [menu](QSystemTrayIcon::ActivationReason reason) {
                     // Only a plain click is handled here; the icon opens its context menu by
                     // itself.
                     if (reason == QSystemTrayIcon::Trigger) menu->popup(QCursor::pos());
                   });
  m_icon->show();
}

Tray::~Tray() = default;

void update_tray_hints(TrayState& state, const std::optional<QString>& capture,
                       const std::optional<QString>& collect) {
  state.with_items([&](TrayItems& items) {
    show_hint(items.capture, capture);
    show_hint(items.collect, collect);
  });
}

}  // namespace vantu::app
