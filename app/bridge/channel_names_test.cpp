// The pages' typed channel (ui/bridge/channel.ts) and the native side must name the same commands
// and events: a command missing on one side is a call that fails at run time only.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <map>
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
#include "core/llm/model_runner.h"
#include "core/store/database.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::app {
namespace {

// The members of `export interface <name> { ... }` in channel.ts, each with its text.
std::map<std::string, QString> typescript_members(const QString& interface_name) {
  QFile file(VANTU_SOURCE_DIR "/ui/bridge/channel.ts");
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read channel.ts";
  const QString text = QString::fromUtf8(file.readAll());
  const QRegularExpression block("export interface " + interface_name + " \\{\\n(.*?)\\n\\}",
                                 QRegularExpression::DotMatchesEverythingOption);
  const auto found = block.match(text);
  EXPECT_TRUE(found.hasMatch()) << interface_name.toStdString();
  const QString body = found.captured(1);
  std::map<std::string, QString> members;
  const QRegularExpression member(R"re(^  "?([a-z_-]+)"?:)re", QRegularExpression::MultilineOption);
  std::vector<QRegularExpressionMatch> starts;
  for (auto it = member.globalMatch(body); it.hasNext();) starts.push_back(it.next());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const qsizetype end = i + 1 < starts.size() ? starts[i + 1].capturedStart() : body.size();
    members[starts[i].captured(1).toStdString()] =
        body.mid(starts[i].capturedEnd(), end - starts[i].capturedEnd());
  }
  return members;
}

std::set<std::string> names_of(const std::map<std::string, QString>& members) {
  std::set<std::string> names;
  for (const auto& [name, text] : members) names.insert(name);
  return names;
}

// The keys of a command's `args: { ... }` type; none for `None` and for a raw body.
std::set<std::string> argument_names(const QString& command) {
  std::set<std::string> names;
  const qsizetype args = command.indexOf("args:");
  if (args < 0) return names;
  qsizetype at = command.indexOf('{', args);
  if (at < 0 || !command.mid(args + 5, at - args - 5).trimmed().isEmpty()) return names;
  int depth = 0;
  QString key;
  bool in_key = true;
  for (++at; at < command.size(); ++at) {
    const QChar c = command[at];
    if (c == '{' || c == '[' || c == '(') ++depth;
    if (c == ')' || c == ']') --depth;
    if (c == '}' && depth-- == 0) break;
    if (depth > 0) continue;
    if (c == ';') {
      in_key = true;
    } else if (in_key && c == ':') {
      names.insert(key.trimmed().remove('?').toStdString());
      key.clear();
      in_key = false;
    } else if (in_key) {
      key += c;
    }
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
  AppServices services{capture_state, capture,   windows,
                       shortcuts,     clipboard, db,
                       appearance,    displays,  llm::model_runner()};
  EngineServices engine{db, clipboard, handed, llm::model_runner()};
  add_app_commands(table, services);
  add_engine_commands(table, engine);

  const std::vector<std::string> native = table.names();
  const std::map<std::string, QString> commands = typescript_members("Commands");
  EXPECT_EQ(std::set<std::string>(native.begin(), native.end()), names_of(commands));
  EXPECT_EQ(std::set<std::string>(std::begin(events::kAll), std::end(events::kAll)),
            names_of(typescript_members("Events")));

  // Every command reads the arguments the pages send it, by the same names.
  for (const auto& [name, arguments] : table.arguments()) {
    const auto typed = commands.find(name);
    if (typed == commands.end()) continue;
    EXPECT_EQ(std::set<std::string>(arguments.begin(), arguments.end()),
              argument_names(typed->second))
        << name;
  }
}

}  // namespace
}  // namespace vantu::app
