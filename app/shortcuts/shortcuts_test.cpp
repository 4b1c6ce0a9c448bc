/*
 * Checks set_shortcuts and pause_shortcuts against a fake facility, with no desktop involved, and
 * then the JSON helpers. The fixture wires a Shortcuts object to that facility and records the
 * presses and hints that come back. The fake can hold its answers until a test runs them, which
 * lets a test deliver them late or out of order.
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
// application" holds; it answers at once, or, like a desktop portal, when told to.
class FakeFacility : public ShortcutFacility {
 public:
  // Compared with a request's text exactly, case included.
  std::set<QString> taken;
  // Keyed by accelerator text; calling an entry stands for pressing that shortcut.
  std::map<QString, std::function<void()>> registered;
  bool answers_later = false;
  std::vector<std::function<void()>> answers;

  void bind(std::vector<ShortcutRequest> requests,
            std::function<void(ShortcutRefusals)> done) override {
    registered.clear();
    ShortcutRefusals refusals;
    for (ShortcutRequest& request : requests) {
      try {
        parse_accelerator(request.accelerator);
        // Checked after parsing, so an unreadable text is refused for that reason first.
        if (taken.count(request.accelerator)) throw Error("the key combination is taken");
        registered[request.accelerator] = std::move(request.on_press);
      } catch (const Error& e) {
        refusals[request.action] = QString::fromStdString(e.message());
      }
    }
    if (!answers_later) return done(std::move(refusals));
    // Keeps copies, so a stored answer reports what its own bind found even after a later bind has
    // replaced the registrations.
    answers.push_back([done, refusals] { done(refusals); });
  }
  void unbind_all() override { registered.clear(); }
  bool available() const override { return true; }
};

// The conflicts one set_shortcuts answered, once it has.
struct Answered {
  std::optional<std::vector<ShortcutConflict>> conflicts;
  // The callback points back at this object, which must stay in place until the answer has run.
  Shortcuts::Answer keep() {
    return [this](std::vector<ShortcutConflict> found) { conflicts = std::move(found); };
  }
};

struct Hints {
  std::optional<QString> capture;
  std::optional<QString> collect;
};

struct Fixture {
  FakeFacility facility;
  std::vector<QString> pressed;
  // Starting from "old" shows the difference between a hint that was removed and one that was
  // never updated.
  Hints hints{QString("old"), QString("old")};
  // Declared last because its callbacks and facility reference use the members above, which are
  // therefore built before it and destroyed after it.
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
  // When both texts are equal and the combination is taken, the collect conflict comes first,
  // since set_shortcuts adds it before it looks at the refusals.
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
    // A leftover registration that must be gone afterwards, as each bind replaces everything
    // before it.
    f.facility.registered["Stale+X"] = [] {};
    f.facility.taken = t.taken;
    Answered answered;
    // The facility answers at once here, so conflicts and hints are ready on return.
    f.shortcuts.set_shortcuts(t.capture, t.collect, answered.keep());
    EXPECT_EQ(answered.conflicts, t.conflicts) << t.what;
    EXPECT_EQ(f.hints.capture, t.capture_hint) << t.what;
    EXPECT_EQ(f.hints.collect, t.collect_hint) << t.what;
    std::set<QString> registered;
    for (const auto& [accelerator, on_press] : f.facility.registered)
      registered.insert(accelerator);
    EXPECT_EQ(registered, t.registered) << t.what;
  }
}

TEST(Shortcuts, PressesRunTheirActionAndPauseKeepsTheHints) {
  Fixture f;
  f.shortcuts.set_shortcuts("Control+Shift+G", "Control+Shift+Alt+G", [](auto) {});
  // Pressed in the opposite order to registration, so the result shows that each key starts its
  // own action.
  f.facility.registered.at("Control+Shift+Alt+G")();
  f.facility.registered.at("Control+Shift+G")();
  EXPECT_EQ(f.pressed, (std::vector<QString>{"collect", "capture"}));

  f.shortcuts.pause_shortcuts();
  EXPECT_TRUE(f.facility.registered.empty());
  EXPECT_EQ(f.hints.capture, QString("Control+Shift+G"));
  EXPECT_EQ(f.hints.collect, QString("Control+Shift+Alt+G"));
}

// A desktop that answers later: each call gets its own answer, and only the latest call's answer
// sets the hints; one that arrives after a pause sets none.
TEST(Shortcuts, LateAnswersReachTheirCallersAndOnlyTheLatestSetsTheHints) {
  // The calls are numbered 1 and 2, so m_latest is 2 when the answers arrive. The second answer
  // comes first and sets the hints; the first then finds 1 outdated, reports its conflict and
  // leaves the hints alone.
  Fixture f;
  f.facility.answers_later = true;
  f.facility.taken = {"Control+Shift+K"};
  Answered first, second;
  f.shortcuts.set_shortcuts("Control+Shift+K", "Control+Shift+Alt+K", first.keep());
  f.shortcuts.set_shortcuts("Control+Shift+G", "Control+Shift+Alt+G", second.keep());
  EXPECT_FALSE(first.conflicts.has_value()) << "nothing answers before the desktop does";
  ASSERT_EQ(f.facility.answers.size(), 2u);
  f.facility.answers[1]();
  f.facility.answers[0]();
  EXPECT_EQ(first.conflicts, (std::vector<ShortcutConflict>{
                                 {"capture", "Control+Shift+K", "the key combination is taken"}}));
  EXPECT_EQ(second.conflicts, std::vector<ShortcutConflict>{});
  EXPECT_EQ(f.hints.capture, QString("Control+Shift+G"));
  EXPECT_EQ(f.hints.collect, QString("Control+Shift+Alt+G"));

  // This call is number 3 and the pause moves m_latest to 4, so the late answer still reaches its
  // caller but the G hints stay.
  Answered paused;
  f.shortcuts.set_shortcuts("Control+Shift+J", "Control+Shift+Alt+J", paused.keep());
  f.shortcuts.pause_shortcuts();
  f.facility.answers.back()();
  EXPECT_EQ(paused.conflicts, std::vector<ShortcutConflict>{});
  EXPECT_EQ(f.hints.capture, QString("Control+Shift+G")) << "a pause leaves the hints as they were";
}

TEST(Shortcuts, ServiceNamesTheCommandsToBindWithTheProgramQuoted) {
  // Comparing the dumped text also fixes the order of the keys and shows that a plain path stays
  // unquoted.
  EXPECT_EQ(json::dump(shortcut_service(false, "/usr/bin/vantu")),
            R"({"available":false,"captureCommand":"/usr/bin/vantu --capture",)"
            R"("collectCommand":"/usr/bin/vantu --collect"})");
  // The space alone calls for quoting, and the apostrophe needs the escaped form as well.
  EXPECT_EQ(shortcut_service(true, "/home/a b/it's/vantu")["captureCommand"],
            "'/home/a b/it'\\''s/vantu' --capture");
}

TEST(Shortcuts, ConflictsSerialiseWithTheirKeysInOrder) {
  const std::vector<ShortcutConflict> conflicts = {{"collect", "command+shift+g", "it's already"}};
  EXPECT_EQ(json::dump(to_json(conflicts)),
            R"([{"action":"collect","accelerator":"command+shift+g","reason":"it's already"}])");
  // The vector type is spelled out because bare braces would fit both to_json overloads.
  EXPECT_EQ(json::dump(to_json(std::vector<ShortcutConflict>{})), "[]");
}

}  // namespace
}  // namespace vantu::app
