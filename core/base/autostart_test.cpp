/*
 * Checks the entry's text for several program paths, then the functions that write, remove and
 * query it. The text is compared with expected Exec lines and also given to desktop-file-validate,
 * which must be installed. The second test points XDG_CONFIG_HOME at a temporary directory, so the
 * user's own autostart entry is not touched.
 */
#include "core/base/autostart.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace vantu {
namespace {

TEST(Autostart, EntryStartsTheProgramQuotedAsDesktopFilesRequire) {
  // The paths cover one that needs nothing, a space that needs quotes, a dollar sign that needs
  // quotes and escapes, and a percent sign that is only doubled. The four backslashes in the
  // source stand for two in the file.
  const std::pair<QString, QString> cases[] = {
      {"/usr/bin/vantu", "Exec=/usr/bin/vantu\n"},
      {"/opt/my apps/vantu", "Exec=\"/opt/my apps/vantu\"\n"},
      {"/opt/a$b/vantu", "Exec=\"/opt/a\\\\$b/vantu\"\n"},
      {"/opt/100%/vantu", "Exec=/opt/100%%/vantu\n"},
  };
  QTemporaryDir dir;
  for (const auto& [program, exec] : cases) {
    const QString entry = autostart_entry(program);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\nName=Vantu\n"))
        << program.toStdString();
    EXPECT_TRUE(entry.contains(exec)) << entry.toStdString();
    // The installed icon, by the name the applications menu shows it under.
    EXPECT_TRUE(entry.contains("\nIcon=app.vantu.Vantu\n")) << entry.toStdString();
    // Desktop sessions skip an entry their parser refuses; desktop-file-validate
    // accepts every one.
    QFile file(dir.filePath("app.vantu.desktop"));
    // All cases reuse one file, so it is truncated each time and closed before the validator reads
    // it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(entry.toUtf8());
    file.close();
    QProcess validate;
    validate.start("desktop-file-validate", {file.fileName()});
    ASSERT_TRUE(validate.waitForFinished())
        << "desktop-file-validate (desktop-file-utils) is missing";
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
  }
}

TEST(Autostart, EnableDisableAndAskRespectXdgConfigHome) {
  QTemporaryDir home;
  const QByteArray old = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
  const QString path = home.path() + "/config/autostart/app.vantu.desktop";
  EXPECT_EQ(autostart_entry_path(), path);

  EXPECT_FALSE(autostart_is_enabled());
  autostart_enable("/usr/bin/vantu");
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_TRUE(autostart_is_enabled());
  // Enabling twice must replace the entry without an error.
  autostart_enable("/usr/bin/vantu");
  EXPECT_TRUE(autostart_is_enabled());

  // An entry the user switched off in the session settings is not enabled; keys of other groups
  // say nothing about the entry.
  const std::pair<const char*, bool> entries[] = {
      {"[Desktop Entry]\nExec=vantu\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=vantu\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nExec=vantu\nX-GNOME-Autostart-enabled = false\n", false},
      {"[Desktop Entry]\nExec=vantu\nX-GNOME-Autostart-enabled=true\nHidden=false\n", true},
      {"[Desktop Entry]\nExec=vantu\n[Desktop Action x]\nHidden=true\n", true},
  };
  // Each text overwrites the entry directly, as another program would, and the answer must follow
  // the file.
  for (const auto& [text, enabled] : entries) {
    QFile entry(path);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    entry.write(text);
    entry.close();
    EXPECT_EQ(autostart_is_enabled(), enabled) << text;
  }

  autostart_disable();
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(autostart_is_enabled());
  // Disabling with no entry present must not throw.
  autostart_disable();
  // If the variable was unset before, this leaves it empty, which autostart_entry_path treats the
  // same way.
  qputenv("XDG_CONFIG_HOME", old);
}

}  // namespace
}  // namespace vantu
