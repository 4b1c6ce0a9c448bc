/*
 * Exercises Shortcuts against an in-memory facility, so no X server or real key grab is needed.
 * Fixture connects the two and records the actions pressed and the latest hints, and a press is
 * simulated by calling the callback stored under its accelerator text. A table of cases checks
 * conflicts, hints and registrations together; the other tests cover presses, pausing and the JSON
 * form.
 */
#include "app/shortcuts/shortcuts.h"

#include <gtest/gtest.h>

#include "core/structure/qstring_printer.h"

#include <map>
#include <set>

#include "app/shortcuts/accelerator.h"
#include "core/base/errors.h"

namespace vantu::app {
namespace {

// A facility that reads accelerators like the real one and refuses the ones "another
// application" holds.
class FakeFacility : public ShortcutFacility {
 public:
  std::set<QString> taken;
  std::map<QString, std::function<void()>> registered;
  int unregistered = 0;

  // Parsing comes first, so unreadable text fails with the parser's own reason before the taken
  // set is consulted. Both containers use the text exactly as passed, so a test must look up a
  // callback with the same spelling it registered.
  void register_shortcut(const QString& accelerator, std::function<void()> on_press) override {
    parse_accelerator(accelerator);
    if (taken.count(accelerator)) throw Error("the key combination is taken");
    registered[accelerator] = std::move(on_press);
  }
  void unregister_all() override {
    ++unregistered;
    registered.clear();
  }
};

struct Hints {
  std::optional<QString> capture;
  std::optional<QString> collect;
};

// The order of members matters: shortcuts refers to the facility and its callbacks write to
// pressed and hints, so it is built last and destroyed first.
struct Fixture {
  FakeFacility facility;
  std::vector<QString> pressed;
  // Starting from "old" tells a hint that was removed from one that was never updated.
  Hints hints{QString("old"), QString("old")};
  Shortcuts shortcuts{
      facility, [this](const QString& action) { pressed.push_back(action); },
      [this](const std::optional<QString>& capture, const std::optional<QString>& collect) {
        hints = {capture, collect};
      }};
};

TEST(Shortcuts, ReportsConflictsInOrderAndHintsOnlyRegisteredShortcuts) {
  struct Case {
    const char* what;
    QString capture, collect;
    std::set<QString> taken;
    std::vector<ShortcutConflict> conflicts;
    std::optional<QString> capture_hint, collect_hint;
    std::set<QString> registered;
  };
  const QString c = "Control+Shift+G";
  const QString k = "Control+Shift+Alt+G";
  // The order of the expected conflicts is part of each case. With "Nope+G" and a taken collect,
  // capture is tried first and reported first; with equal texts and a taken capture, the collect
  // conflict leads.
  const Case cases[] = {
      {"both free", c, k, {}, {}, c, k, {c, k}},
      {"same text in another case",
       "Command+Shift+G",
       "command+shift+g",
       {},
       {{"collect", "command+shift+g", "it's already your Capture shortcut"}},
       QString("Command+Shift+G"),
       std::nullopt,
       {"Command+Shift+G"}},
      {"unreadable collect",
       c,
       "Hyper+G",
       {},
       {{"collect", "Hyper+G", "\"Hyper\" is not a modifier key"}},
       c,
       std::nullopt,
       {c}},
      {"capture held elsewhere",
       c,
       k,
       {c},
       {{"capture", c, "the key combination is taken"}},
       std::nullopt,
       k,
       {k}},
      {"both refused, capture first",
       "Nope+G",
       k,
       {k},
       {{"capture", "Nope+G", "\"Nope\" is not a modifier key"},
        {"collect", k, "the key combination is taken"}},
       std::nullopt,
       std::nullopt,
       {}},
      {"equal and the capture held elsewhere",
       c,
       c,
       {c},
       {{"collect", c, "it's already your Capture shortcut"},
        {"capture", c, "the key combination is taken"}},
       std::nullopt,
       std::nullopt,
       {}},
  };
  for (const Case& t : cases) {
    Fixture f;
    // A leftover registration that none of the expected sets contains, so a case fails if
    // set_shortcuts does not clear the facility first.
    f.facility.registered["Stale+X"] = [] {};
    f.facility.taken = t.taken;
    EXPECT_EQ(f.shortcuts.set_shortcuts(t.capture, t.collect), t.conflicts) << t.what;
    EXPECT_EQ(f.hints.capture, t.capture_hint) << t.what;
    EXPECT_EQ(f.hints.collect, t.collect_hint) << t.what;
    std::set<QString> registered;
    // Only the keys are compared, because std::function objects cannot be compared with each
    // other.
    for (const auto& [accelerator, on_press] : f.facility.registered)
      registered.insert(accelerator);
    EXPECT_EQ(registered, t.registered) << t.what;
  }
}

TEST(Shortcuts, PressesRunTheirActionAndPauseKeepsTheHints) {
  Fixture f;
  f.shortcuts.set_shortcuts("Control+Shift+G", "Control+Shift+Alt+G");
  // Collect is pressed first, the reverse of the registration order, to show that each callback
  // carries its own action.
  f.facility.registered.at("Control+Shift+Alt+G")();
  f.facility.registered.at("Control+Shift+G")();
  EXPECT_EQ(f.pressed, (std::vector<QString>{"collect", "capture"}));

  f.shortcuts.pause_shortcuts();
  EXPECT_TRUE(f.facility.registered.empty());
  EXPECT_EQ(f.hints.capture, QString("Control+Shift+G"));
  EXPECT_EQ(f.hints.collect, QString("Control+Shift+Alt+G"));
}

TEST(Shortcuts, ConflictsSerialiseWithTheirKeysInOrder) {
  const std::vector<ShortcutConflict> conflicts = {{"collect", "command+shift+g", "it's already"}};
  EXPECT_EQ(json::dump(to_json(conflicts)),
            R"([{"action":"collect","accelerator":"command+shift+g","reason":"it's already"}])");
  // The vector type is spelled out because a bare {} would fit both to_json overloads.
  EXPECT_EQ(json::dump(to_json(std::vector<ShortcutConflict>{})), "[]");
}

}  // namespace
}  // namespace vantu::app
