/*
 * Asks the session's portal over D-Bus for a file and falls back to QFileDialog when the portal
 * cannot take the call. choose_with_portal gives three kinds of result: nothing at all leads on to
 * the dialog, an empty text is a cancel and ends the matter, and anything else is the chosen path.
 * Each road translates the same FileFilter list for itself, into D-Bus structures or into Qt's
 * name-filter texts. filters_for and dialog_geometry only compute, so they can be tested without a
 * session.
 */
#include "app/system/file_chooser.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

namespace vantu::app {
namespace {

constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kFileChooserInterface[] = "org.freedesktop.portal.FileChooser";
// OpenFile only starts a request; the choice itself arrives later, as this interface's Response
// signal.
constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
// How long the portal may take to answer the call itself (not the person's choice): long enough to
// start the portal on a first use, short enough that a broken one falls back to the dialog soon.
constexpr int kPortalCallTimeoutMs = 10000;
constexpr int kDialogMargin = 24;
// The size wished for; dialog_geometry shrinks it on a small screen.
constexpr QSize kDialogSize{760, 500};
// Qt D-Bus looks a slot up by its normalised signature, which has no blanks.
constexpr char kResponseSlot[] = "1on_response(uint,QVariantMap)";

// The portal's filter type: a name and its (kind, pattern) pairs, kind 0 being a glob.
struct PortalPattern {
  std::uint32_t kind = 0;
  QString pattern;
};
struct PortalFilter {
  QString name;
  QList<PortalPattern> patterns;
};

// The order of the fields is the wire format, a (us) structure, so it has to stay the same here
// and in the reading operator below.
QDBusArgument& operator<<(QDBusArgument& out, const PortalPattern& pattern) {
  out.beginStructure();
  out << pattern.kind << pattern.pattern;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PortalPattern& pattern) {
  in.beginStructure();
  in >> pattern.kind >> pattern.pattern;
  in.endStructure();
  return in;
}
// The list is written through the operator for PortalPattern, which gives the nested type
// (sa(us)).
QDBusArgument& operator<<(QDBusArgument& out, const PortalFilter& filter) {
  out.beginStructure();
  out << filter.name << filter.patterns;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PortalFilter& filter) {
  in.beginStructure();
  in >> filter.name >> filter.patterns;
  in.endStructure();
  return in;
}

}  // namespace
}  // namespace vantu::app

// The macro specialises a Qt template in the global namespace, so the namespaces are closed before
// it and opened again after it.
Q_DECLARE_METATYPE(vantu::app::PortalPattern)
Q_DECLARE_METATYPE(vantu::app::PortalFilter)

namespace vantu::app {
namespace {

// The Response signal of one portal request.
class PortalAnswer : public QObject {
  Q_OBJECT

 public:
  std::optional<QString> path;  // set once answered: the chosen file, or empty when cancelled
  QEventLoop loop;

 public Q_SLOTS:
  // Stores the answer first and then ends the wait, so whoever returns from loop.exec() finds path
  // set.
  void on_response(uint response, const QVariantMap& results) {
    // Being set but empty already means cancelled. A non-zero response or an empty list leaves it
    // so, and an address that is no local file also ends as an empty text.
    path = QString();
    const QStringList uris = qdbus_cast<QStringList>(results.value(QStringLiteral("uris")));
    if (response == 0 && !uris.isEmpty()) path = QUrl(uris.first()).toLocalFile();
    loop.quit();
  }
};

// The request object the portal will answer on (its documented name), so that the answer is
// listened to before the call is made.
QString request_path(const QDBusConnection& bus, const QString& token) {
  // The unique bus name loses its colon and has its dots replaced: ":1.42" with the token "vantu7"
  // gives a path ending in "request/1_42/vantu7".
  QString sender = bus.baseService().mid(1);
  sender.replace(u'.', u'_');
  return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// The portal's answer, or nothing when the session has no usable portal.
std::optional<QString> choose_with_portal(QWidget* parent, const QString& title,
                                          const std::vector<FileFilter>& filters) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  // Qt D-Bus can only send a custom type that is registered, lists included, so this comes before
  // the filters are put into the call.
  qDBusRegisterMetaType<PortalPattern>();
  qDBusRegisterMetaType<QList<PortalPattern>>();
  qDBusRegisterMetaType<PortalFilter>();
  qDBusRegisterMetaType<QList<PortalFilter>>();

  // A random token keeps the request paths of separate calls on one connection apart. The same
  // token must go into handle_token below, or the portal would answer on another path than the one
  // listened to.
  const QString token = QStringLiteral("vantu%1").arg(QRandomGenerator::global()->generate());
  PortalAnswer answer;
  const QString path = request_path(bus, token);
  bus.connect(kPortalService, path, kRequestInterface, QStringLiteral("Response"), &answer,
              kResponseSlot);

  QList<PortalFilter> portal_filters;
  for (const FileFilter& filter : filters) {
    PortalFilter out{filter.name, {}};
    for (const QString& pattern : filter.patterns) out.patterns.push_back({0, pattern});
    portal_filters.push_back(out);
  }
  QVariantMap options;
  options.insert(QStringLiteral("handle_token"), token);
  options.insert(QStringLiteral("modal"), true);
  options.insert(QStringLiteral("multiple"), false);
  // The portal takes the folder as a zero-terminated byte array, not as a text, because a file
  // name need not be valid UTF-8.
  options.insert(QStringLiteral("current_folder"), QFile::encodeName(QDir::homePath()) + '\0');
  // Without filters the option is left out altogether rather than sent as an empty list.
  if (!portal_filters.isEmpty()) {
    options.insert(QStringLiteral("filters"), QVariant::fromValue(portal_filters));
  }
  // The portal names an X11 parent by its window id in hexadecimal: id 0x3a00007 becomes
  // "x11:3a00007". The text stays empty, meaning no parent, without a parent widget or while its
  // top-level widget has no native window yet.
  const QWindow* window = parent ? parent->window()->windowHandle() : nullptr;
  const QString parent_window =
      window ? QStringLiteral("x11:%1").arg(window->winId(), 0, 16) : QString();

  QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                     kFileChooserInterface, "OpenFile");
  call << parent_window << title << options;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalCallTimeoutMs);
  // An error reply, a timeout included, means that no answer is to be waited for: listening ends
  // and the caller turns to the dialog.
  if (reply.type() != QDBusMessage::ReplyMessage) {
    bus.disconnect(kPortalService, path, kRequestInterface, QStringLiteral("Response"), &answer,
                   kResponseSlot);
    return std::nullopt;
  }
  // A quit() that comes before exec() has no effect on it, so the loop is entered only while no
  // answer is stored.
  if (!answer.path) answer.loop.exec();
  return answer.path;
}

QString choose_with_dialog(QWidget* parent, const QString& title,
                           const std::vector<FileFilter>& filters) {
  QStringList name_filters;
  for (const FileFilter& filter : filters) {
    // Qt reads the patterns out of the brackets, separated by blanks: "Documents (*.pdf *.docx)".
    name_filters << filter.name + " (" + filter.patterns.join(u' ') + ")";
  }
  QFileDialog dialog(parent ? parent->window() : nullptr, title, QDir::homePath());
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!name_filters.isEmpty()) dialog.setNameFilters(name_filters);
  // A native dialog places itself; Qt's own goes where this says.
  const QWidget* anchor = parent ? parent->window() : nullptr;
  // Without a parent the dialog is centred on the free area of the primary screen instead of over
  // a window.
  const QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect over = anchor ? anchor->frameGeometry() : screen->availableGeometry();
    dialog.setGeometry(dialog_geometry(over, screen->availableGeometry(), kDialogSize));
  }
  // A cancelled dialog gives an empty text, the same result as a cancelled portal request.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

std::vector<FileFilter> filters_for(const QString& name, const QStringList& accepted_types) {
  FileFilter filter{name, {}};
  for (const QString& type : accepted_types) {
    // MIME types, empty entries and "*" yield no pattern. They are passed over one by one, so
    // ".pdf" beside "application/pdf" still gives a filter with "*.pdf" alone.
    if (type.contains(u'/') || type.isEmpty() || type == u'*') continue;
    const QString extension = type.startsWith(u'.') ? type.mid(1) : type;
    // A lone "." has nothing left after its dot and is dropped here.
    if (!extension.isEmpty()) filter.patterns << "*." + extension;
  }
  if (filter.patterns.isEmpty()) return {};
  return {filter};
}

// For a parent at 1100,0 of 340 x 100 on a 1440 x 900 screen and a size of 760 x 500, centring
// gives left 890 and top -200. The inner area starts at 24,24 and is 1392 x 852, so left is held
// to 656 and top to 24.
QRect dialog_geometry(const QRect& parent, const QRect& available, QSize size) {
  const QRect inside =
      available.adjusted(kDialogMargin, kDialogMargin, -kDialogMargin, -kDialogMargin);
  // Shrinking comes before the clamping: a size larger than the inner area would put the upper
  // bound below the lower one, which std::clamp does not allow.
  size = size.boundedTo(inside.size());
  QRect placed(QPoint(), size);
  placed.moveCenter(parent.center());
  // QRect::right() is left + width - 1, hence the + 1; the same holds for bottom() in the next
  // line.
  placed.moveLeft(std::clamp(placed.left(), inside.left(), inside.right() - size.width() + 1));
  placed.moveTop(std::clamp(placed.top(), inside.top(), inside.bottom() - size.height() + 1));
  return placed;
}

QString choose_file_to_open(QWidget* parent, const QString& title,
                            const std::vector<FileFilter>& filters) {
  if (const std::optional<QString> chosen = choose_with_portal(parent, title, filters)) {
    return *chosen;
  }
  return choose_with_dialog(parent, title, filters);
}

}  // namespace vantu::app

#include "file_chooser.moc"
