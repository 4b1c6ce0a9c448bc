/*
 * Writes, removes and reads the desktop entry that starts the app at login. All three operations
 * take the file's path from one function, which reads the environment at each call, so they agree
 * as long as the environment stays the same. Nothing is remembered in the process: the file alone
 * says whether launch at login is on, including changes made by the desktop's own settings.
 */
#include "core/base/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>

#include "core/base/errors.h"
#include "core/base/paths.h"

namespace vantu {
namespace {

// Desktop entries write "%" as "%%", quote an argument that holds a space or a reserved
// character with double quotes, and escape ", `, $ and \ inside the quotes.
QString quote_exec(QString program) {
  static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  // A percent sign alone does not call for quotes: "/opt/100%/vantu" becomes /opt/100%%/vantu,
  // unquoted.
  program.replace("%", "%%");
  if (std::none_of(program.begin(), program.end(), [](QChar c) { return kReserved.contains(c); })) {
    return program;
  }
  // Traced for /opt/a$b/vantu: the loop gives /opt/a\$b/vantu, and the doubling below gives
  // "/opt/a\\$b/vantu", quotes included.
  QString quoted;
  for (const QChar c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  // In a desktop file's value, each backslash is itself escaped once more.
  return "\"" + quoted.replace("\\", "\\\\") + "\"";
}

}  // namespace

QString autostart_entry_path() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME counts as unset, as the XDG specification asks.
  if (config.isEmpty() || QDir::isRelativePath(config)) {
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) throw Error("the per-user configuration directory is unknown");
    config = home + "/.config";
  }
  return QDir::cleanPath(config) + "/autostart/" + paths::kAppId + ".desktop";
}

QString autostart_entry(const QString& program) {
  // Both values go in with one arg call, so a "%2" within the program's path is not taken for the
  // icon's place.
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Vantu\n"
             "Comment=Copy text from anything on the screen\n"
             "Exec=%1\n"
             "Icon=%2\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(quote_exec(program), QString::fromLatin1(paths::kDesktopId));
}

void autostart_enable(const QString& program) {
  const QString path = autostart_entry_path();
  // QSaveFile does not create missing directories, and a new user may have no autostart directory
  // yet.
  paths::make_dirs(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw Error("cannot write the autostart entry: " + file.errorString().toStdString());
  }
  file.write(autostart_entry(program).toUtf8());
  // QSaveFile writes to a temporary file and replaces the entry only here, so a failure leaves the
  // older entry whole. A failed write also makes commit return false, which is why write is not
  // checked.
  if (!file.commit()) {
    throw Error("cannot write the autostart entry: " + file.errorString().toStdString());
  }
}

void autostart_disable() {
  QFile file(autostart_entry_path());
  if (file.exists() && !file.remove()) {
    throw Error("cannot remove the autostart entry: " + file.errorString().toStdString());
  }
}

bool autostart_is_enabled() {
  QFile file(autostart_entry_path());
  if (!file.open(QIODevice::ReadOnly)) return false;
  QTextStream in(&file);
  bool in_entry_group = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith('[')) {
      // Every group header sets the flag anew, so keys of a later group, such as a desktop action,
      // are passed over.
      in_entry_group = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (!in_entry_group || equals < 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    // Sessions honour Hidden; GNOME's startup settings switch an entry off with their own key and
    // leave the file in place.
    if (key == QLatin1String("Hidden") && value.compare("true", Qt::CaseInsensitive) == 0) {
      return false;
    }
    if (key == QLatin1String("X-GNOME-Autostart-enabled") &&
        value.compare("false", Qt::CaseInsensitive) == 0) {
      return false;
    }
  }
  // An entry with neither key counts as enabled.
  return true;
}

}  // namespace vantu
