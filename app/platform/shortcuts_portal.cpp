/*
 * Binds global shortcuts through the desktop portal and runs their handlers when it reports a
 * press. A bind passes from bind() to start(), then create_session(), then bind_in_session() if
 * the first answer lists no shortcuts, and ends in finish(). The requests, their callback and the
 * refusals gathered so far move along that chain, while m_busy keeps a second chain from starting.
 * Handlers enter m_presses only in finish(), and on_activated() looks them up there for the open
 * session.
 */
#include "app/platform/shortcuts_portal.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <algorithm>
#include <exception>

#include "app/platform/portal_request.h"
#include "core/base/errors.h"

namespace vantu::app {
namespace {

constexpr char kShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";
constexpr char kSessionInterface[] = "org.freedesktop.portal.Session";
constexpr char kSessionToken[] = "vantu";
constexpr int kCloseCallMs = 1000;
constexpr char kActivatedSlot[] = "1on_activated(QDBusMessage)";

constexpr char kNotBoundReason[] = "the desktop did not bind it";
constexpr char kNoKeyReason[] =
    "the desktop gave it no key, most likely because another application holds this combination";

// The XKB key-symbol name of a key accelerator.h reads.
QString key_name(Qt::Key key) {
  // Qt numbers letters, digits and function keys consecutively, so the offset gives the name:
  // Key_G is 6 past Key_A and becomes "g". Letters are lower case because XKB names "G" as a
  // separate symbol.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar('a' + (key - Qt::Key_A)));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return QString(QChar('0' + (key - Qt::Key_0)));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
    return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
  static const std::map<Qt::Key, const char*> kNames = {
      {Qt::Key_Space, "space"},
      {Qt::Key_Return, "Return"},
      {Qt::Key_Tab, "Tab"},
      {Qt::Key_Backspace, "BackSpace"},
      {Qt::Key_Delete, "Delete"},
      {Qt::Key_Up, "Up"},
      {Qt::Key_Down, "Down"},
      {Qt::Key_Left, "Left"},
      {Qt::Key_Right, "Right"},
      {Qt::Key_Home, "Home"},
      {Qt::Key_End, "End"},
      {Qt::Key_PageUp, "Page_Up"},
      {Qt::Key_PageDown, "Page_Down"},
      {Qt::Key_Minus, "minus"},
      {Qt::Key_Equal, "equal"},
      {Qt::Key_Comma, "comma"},
      {Qt::Key_Period, "period"},
      {Qt::Key_Slash, "slash"},
      {Qt::Key_Semicolon, "semicolon"},
      {Qt::Key_Apostrophe, "apostrophe"},
      {Qt::Key_QuoteLeft, "grave"},
      {Qt::Key_BracketLeft, "bracketleft"},
      {Qt::Key_BracketRight, "bracketright"},
      {Qt::Key_Backslash, "backslash"},
  };
  const auto it = kNames.find(key);
  return it == kNames.end() ? QString() : QString::fromLatin1(it->second);
}

// The last text also serves a successful answer that carries no session handle, since
// create_session() treats that as a failure too.
QString reason_of(const PortalAnswer& answer) {
  if (answer.error_name) {
    return "the desktop's shortcut service failed: " + answer.error_message;
  }
  if (answer.timed_out) return QStringLiteral("the desktop's shortcut service did not answer");
  return QStringLiteral("the desktop refused to bind it");
}

PortalShortcuts shortcuts_in(const QVariantMap& results) {
  PortalShortcuts shortcuts;
  const QVariant value = results.value(QStringLiteral("shortcuts"));
  // An answer without the list leaves it empty, which create_session() takes as the sign that
  // BindShortcuts is still needed.
  if (value.canConvert<QDBusArgument>()) value.value<QDBusArgument>() >> shortcuts;
  return shortcuts;
}

}  // namespace

// Both operators must keep the same field order, id then properties, because D-Bus structures are
// read by position.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
  argument.beginStructure();
  argument << shortcut.id << shortcut.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
  argument.beginStructure();
  argument >> shortcut.id >> shortcut.properties;
  argument.endStructure();
  return argument;
}

QString xdg_trigger(const Accelerator& accelerator) {
  QString trigger;
  if (accelerator.modifiers & Qt::ControlModifier) trigger += QStringLiteral("CTRL+");
  if (accelerator.modifiers & Qt::AltModifier) trigger += QStringLiteral("ALT+");
  if (accelerator.modifiers & Qt::ShiftModifier) trigger += QStringLiteral("SHIFT+");
  if (accelerator.modifiers & Qt::MetaModifier) trigger += QStringLiteral("LOGO+");
  return trigger + key_name(accelerator.key);
}

ShortcutRefusals refusals_of(const std::vector<ShortcutRequest>& asked,
                             const PortalShortcuts& bound) {
  ShortcutRefusals refusals;
  // The loop goes over what was asked, so shortcuts in the answer that nobody asked for are
  // ignored.
  for (const ShortcutRequest& request : asked) {
    const auto found = std::find_if(bound.begin(), bound.end(), [&](const PortalShortcut& s) {
      return s.id == request.action;
    });
    if (found == bound.end()) {
      refusals[request.action] = kNotBoundReason;
      continue;
    }
    const QVariant description = found->properties.value(QStringLiteral("trigger_description"));
    // A missing description says nothing about the key, so the shortcut counts as bound; one that
    // is present but blank means that no key was given.
    if (!description.isValid()) continue;
    const QString trigger = description.toString().trimmed();
    if (trigger.isEmpty()) {
      refusals[request.action] = kNoKeyReason;
      continue;
    }
    const QKeySequence given = QKeySequence::fromString(trigger, QKeySequence::PortableText);
    if (given.count() != 1 || given[0].key() == Qt::Key_unknown) continue;
    // Sequences are compared rather than texts, so spelling does not matter. With Ctrl+Shift+G
    // asked for, "Ctrl+Alt+G" is refused with that trigger in the reason. The accelerators must
    // already be readable, as start() ensures, because the parser throws on others.
    if (given != key_sequence(parse_accelerator(request.accelerator))) {
      refusals[request.action] = "the desktop keeps " + trigger +
                                 " for it; change that in the desktop's shortcut settings";
    }
  }
  return refusals;
}

PortalShortcutFacility::PortalShortcutFacility(QDBusConnection bus) : m_bus(std::move(bus)) {
  // Qt D-Bus can only marshal the shortcut list inside a QVariant once both types are registered,
  // so this comes before any bind.
  qDBusRegisterMetaType<PortalShortcut>();
  qDBusRegisterMetaType<PortalShortcuts>();
  // One subscription serves every session of this object; on_activated() filters by session
  // handle.
  m_bus.connect(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("Activated"), this,
                kActivatedSlot);
}

PortalShortcutFacility::~PortalShortcutFacility() { close_session(m_session); }

void PortalShortcutFacility::bind(std::vector<ShortcutRequest> requests,
                                  std::function<void(ShortcutRefusals)> done) {
  Pending pending{std::move(requests), std::move(done)};
  if (m_busy) {
    // The bind under way cannot be recalled, so it is marked here, and finish() closes its session
    // instead of keeping it.
    m_superseded = true;
    // The bind that waited is replaced before it started: it changed nothing.
    if (m_waiting) m_waiting->done({});
    m_waiting = std::move(pending);
    return;
  }
  start(std::move(pending));
}

void PortalShortcutFacility::start(Pending pending) {
  // The new session reuses the same token, so the old one is closed first. From here until
  // finish() no press is delivered.
  close_session(m_session);
  m_session.clear();
  m_presses.clear();
  ShortcutRefusals refusals;
  PortalShortcuts shortcuts;
  std::vector<ShortcutRequest> readable;
  for (ShortcutRequest& request : pending.requests) {
    try {
      // Parsing comes before the request is moved away, so the catch block can still read its
      // action. One unreadable accelerator is refused alone and the rest go on.
      const Accelerator accelerator = parse_accelerator(request.accelerator);
      shortcuts.append({request.action,
                        {{"description", request.description},
                         {"preferred_trigger", xdg_trigger(accelerator)}}});
      readable.push_back(std::move(request));
    } catch (...) {
      refusals[request.action] = QString::fromStdString(message_of(std::current_exception()));
    }
  }
  pending.requests = std::move(readable);
  // With nothing left to bind, the callback runs before start() returns, no session is opened and
  // m_busy stays false.
  if (shortcuts.isEmpty()) {
    pending.done(std::move(refusals));
    return;
  }
  m_busy = true;
  // The mark concerned the earlier bind; left set, it would make finish() discard this one.
  m_superseded = false;
  create_session(std::move(pending), std::move(refusals), std::move(shortcuts));
}

void PortalShortcutFacility::create_session(Pending pending, ShortcutRefusals refusals,
                                            PortalShortcuts shortcuts) {
  const QString token = next_portal_token();
  QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                     kShortcutsInterface, "CreateSession");
  call << QVariantMap{{"handle_token", token},
                      {"session_handle_token", QString::fromLatin1(kSessionToken)},
                      {"shortcuts", QVariant::fromValue(shortcuts)}};
  PortalRequest::send(
      m_bus, call, token, kBindPatience,
      [this, pending = std::move(pending), refusals = std::move(refusals),
       shortcuts = std::move(shortcuts)](const PortalAnswer& answer) mutable {
        const QString session = answer.results.value(QStringLiteral("session_handle")).toString();
        // Without a handle there is no session to bind in or to close later, so every readable
        // request is refused and finish() gets an empty session.
        if (!answer.succeeded() || session.isEmpty()) {
          for (const ShortcutRequest& request : pending.requests) {
            refusals[request.action] = reason_of(answer);
          }
          pending.requests.clear();
          finish(QString(), std::move(pending), std::move(refusals));
          return;
        }
        const PortalShortcuts bound = shortcuts_in(answer.results);
        if (bound.isEmpty()) {
          // m_busy stays set through this second request, so binds asked for in the meantime keep
          // waiting.
          bind_in_session(session, std::move(pending), std::move(refusals), std::move(shortcuts));
          return;
        }
        // merge() adds only actions that have no entry yet, so reasons recorded in start() are
        // kept.
        refusals.merge(refusals_of(pending.requests, bound));
        finish(session, std::move(pending), std::move(refusals));
      });
}

void PortalShortcutFacility::bind_in_session(const QString& session, Pending pending,
                                             ShortcutRefusals refusals, PortalShortcuts shortcuts) {
  const QString token = next_portal_token();
  QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                     kShortcutsInterface, "BindShortcuts");
  call << QVariant::fromValue(QDBusObjectPath(session)) << QVariant::fromValue(shortcuts)
       << QString() << QVariantMap{{"handle_token", token}};
  PortalRequest::send(
      m_bus, call, token, kBindPatience,
      [this, session, pending = std::move(pending),
       refusals = std::move(refusals)](const PortalAnswer& answer) mutable {
        if (answer.succeeded()) {
          refusals.merge(refusals_of(pending.requests, shortcuts_in(answer.results)));
        } else {
          // The session is open even though the binding failed. finish() still receives it, so
          // that it is stored and closed by the next bind, unbind_all() or the destructor, or
          // closed at once if superseded.
          for (const ShortcutRequest& request : pending.requests) {
            refusals[request.action] = reason_of(answer);
          }
        }
        finish(session, std::move(pending), std::move(refusals));
      });
}

void PortalShortcutFacility::finish(const QString& session, Pending pending,
                                    ShortcutRefusals refusals) {
  // Cleared before the waiting bind starts, since start() sets it again for its own request.
  m_busy = false;
  if (m_superseded) {
    close_session(session);
  } else {
    m_session = session;
    for (ShortcutRequest& request : pending.requests) {
      // Only shortcuts without a refusal get a handler, so a press of a refused one finds nothing
      // to run.
      if (!refusals.count(request.action)) {
        m_presses[request.action] = std::move(request.on_press);
      }
    }
  }
  // The waiting bind starts before this one answers, so that a bind its answer asks for waits
  // behind it.
  const auto done = std::move(pending.done);
  if (m_waiting) {
    // The slot is emptied before start(), which may answer at once; a bind asked for from that
    // answer then finds the slot free.
    Pending next = std::move(*m_waiting);
    m_waiting.reset();
    start(std::move(next));
  }
  done(std::move(refusals));
}

void PortalShortcutFacility::unbind_all() {
  // A request under way cannot be withdrawn; its callback still runs with the result, but its
  // session is closed and its handlers are dropped.
  if (m_busy) m_superseded = true;
  if (m_waiting) {
    m_waiting->done({});
    m_waiting.reset();
  }
  close_session(m_session);
  m_session.clear();
  m_presses.clear();
}

void PortalShortcutFacility::close_session(const QString& session) {
  if (session.isEmpty()) return;
  const QDBusMessage close = QDBusMessage::createMethodCall(
      kPortalService, session, QString::fromLatin1(kSessionInterface), QStringLiteral("Close"));
  // The call blocks for at most a second, and its reply is ignored because the caller forgets the
  // session either way.
  m_bus.call(close, QDBus::Block, kCloseCallMs);
}

void PortalShortcutFacility::on_activated(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.size() < 2 || m_session.isEmpty()) return;
  // A signal may still arrive for a session already replaced; its path differs from the current
  // one, so the press is dropped.
  if (args[0].value<QDBusObjectPath>().path() != m_session) return;
  const auto press = m_presses.find(args[1].toString());
  if (press != m_presses.end() && press->second) press->second();
}

}  // namespace vantu::app
