// The pages' typed channel (ui/bridge/channel.ts) and the native side must name the same commands
// and events: a command missing on one side is a call that fails at run time only.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <set>
#include <string>

#include "app/app_state.h"
#include "app/appearance.h"
#include "app/bridge/command_table.h"
#include "app/bridge/events.h"
#include "app/capture/capture.h"
#include "app/commands.h"
#include "app/platform/x11_side.h"
#include "app/shortcuts/shortcut_facility.h"
#include "app/shortcuts/shortcuts.h"
#include "app/system/desktop.h"
#include "app/windows/windows.h"
#include "core/store/database.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::app {
namespace {

// The member names of `export interface <name> { ... }` in channel.ts.
std::set<std::string> typescript_members(const QString& interface_name) {
  QFile file(VANTU_SOURCE_DIR "/ui/bridge/channel.ts");
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read channel.ts";
  const QString text = QString::fromUtf8(file.readAll());
  const QRegularExpression block("export interface " + interface_name + " \\{\\n(.*?)\\n\\}",
                                 QRegularExpression::DotMatchesEverythingOption);
  const auto found = block.match(text);
  EXPECT_TRUE(found.hasMatch()) << interface_name.toStdString();
  std::set<std::string> names;
  const QRegularExpression member(R"re(^  "?([a-z_-]+)"?:)re", QRegularExpression::MultilineOption);
  for (auto it = member.globalMatch(found.captured(1)); it.hasNext();) {
    names.insert(it.next().captured(1).toStdString());
  }
  return names;
}

TEST(ChannelNames, TheTypedChannelNamesEveryNativeCommandAndEvent) {
  vantu::testing::XdgSandbox sandbox;
  CommandTable table;
  CaptureState capture_state;
  HandedFiles handed;
  Windows windows(table, handed, WebHostSetup{});
  X11DisplayReader displays;
  X11DisplayChooser chooser;
  Capture capture(capture_state, windows, displays, chooser);
  UnavailableShortcutFacility facility("none here");
  Shortcuts shortcuts(
      facility, [](const QString&) {}, [](const auto&, const auto&) {});
  SystemClipboard clipboard;
  store::Database db(store::Database::default_path());
  Appearance appearance(db, windows);
  AppServices services{capture_state, capture, windows,    shortcuts,
                       clipboard,     db,      appearance, displays};
  add_app_commands(table, services);
  add_engine_commands(table, db, clipboard, handed);

  const std::vector<std::string> native = table.names();
  EXPECT_EQ(std::set<std::string>(native.begin(), native.end()), typescript_members("Commands"));
  EXPECT_EQ(std::set<std::string>(std::begin(events::kAll), std::end(events::kAll)),
            typescript_members("Events"));
}

}  // namespace
}  // namespace vantu::app
