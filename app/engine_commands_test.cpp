/*
 * Drives the engine commands by name with JSON arguments, the way a page does, and checks both the
 * answers and what ends up in the database and clipboard. Each test builds its own Engine, which
 * owns the store, the clipboard and the command table. Run() serves calls that should succeed, and
 * testing::call() those whose refusal is examined. Cleaning tests start their calls with
 * start_call(), which returns while the job is still going, so a test can cancel it or start
 * another before waiting for the answer.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <memory>

#include "app/commands.h"
#include "core/llm/model_runner.h"
#include "core/store/captures.h"
#include "core/store/clipboard.h"
#include "core/store/database.h"
#include "core/store/settings.h"
#include "core/structure/renderers.h"
#include "core/structure/tree_json.h"
#include "tests/support/capture_parts.h"
#include "tests/support/command_call.h"
#include "tests/support/fake_model.h"
#include "tests/support/standin_runner.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::app {
namespace {

using json::Json;

// Keeps only the latest write. A plain write leaves html from an earlier rich copy in place, so
// html says something only after a rich copy.
class RecordingClipboard : public store::Clipboard {
 public:
  QString text;
  QString html;
  void writeText(const QString& t) override { text = t; }
  void writeHtml(const QString& h, const QString& alternative) override {
    html = h;
    text = alternative;
  }
};

// Member order matters: the services refer to the members above them, and the table's commands
// keep references to the database and clipboard. The table is declared last so that it is
// destroyed first.
struct Engine {
  vantu::testing::XdgSandbox sandbox;
  store::Database db{store::Database::default_path()};
  RecordingClipboard clipboard;
  HandedFiles handed;
  EngineServices services{db, clipboard, handed, llm::model_runner()};
  CommandTable table;
  Engine() { add_engine_commands(table, services); }
  // The arguments default to an empty object, which suits commands whose arguments are all
  // optional, such as list_timeline.
  Json run(const std::string& name, const Json& args = Json::object()) {
    return testing::result(table, name, args);
  }
  // A capture saved as the app's flows save one.
  Json save(const QString& at, const QString& text, store::Format format = store::Format::Plain,
            const QString& kind = store::kKindCapture,
            const std::optional<QString>& source = std::nullopt) {
    // Writes straight to the store, not through a command, and returns the new id as Json so it
    // can be compared with answers and passed on as an argument.
    return store::saveCapture(db, vantu::testing::text_capture(at, text), format, kind, source);
  }
};

// An array holding one area; tests that need a second area take element [0] and append it.
Json parts(const QString& at, const QString& text) {
  return structure::to_json(vantu::testing::text_capture(at, text));
}

// The steps build on each other: the pin set midway travels through delete and restore and decides
// the count at the end.
TEST(EngineCommands, StoreCapturesThroughTheChannel) {
  Engine e;
  const Json first = e.save("2026-01-01T10:00:00.000Z", "Hello world");
  const Json second = e.save("2026-01-02T10:00:00.000Z", "Second capture", store::Format::Markdown,
                             store::kKindDocument, "notes.md");

  const Json list = e.run("list_timeline");
  ASSERT_EQ(list.size(), 2u);
  // The timeline puts the newest capture first, so the one saved second leads.
  EXPECT_EQ(list[0]["id"], second);
  // A capture with a source name is titled by it; the other takes its title from its text.
  EXPECT_EQ(list[0]["title"], "notes.md");
  EXPECT_EQ(list[1]["title"], "Hello world");
  // Unlike the timeline, this answers in the order of the ids asked for.
  const Json records = e.run("get_captures", {{"ids", {first, second}}});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["shownPlainText"], "Hello world");
  EXPECT_EQ(records[1]["title"], "notes.md");
  // Lower-case "second" finds "Second capture", so the search ignores case here.
  EXPECT_EQ(e.run("list_timeline", {{"search", "second"}}).size(), 1u);

  EXPECT_EQ(e.run("set_pinned", {{"id", first}, {"pinned", true}}), true);
  EXPECT_EQ(e.run("list_timeline", {{"pinnedOnly", true}}).size(), 1u);

  // Read after pinning and before deleting: this view is all that restore_capture gets to rebuild
  // the capture from.
  const Json record = e.run("get_capture", {{"id", first}});
  EXPECT_EQ(record["pinned"], true);
  EXPECT_EQ(e.run("delete_capture", {{"id", first}}), true);
  EXPECT_EQ(e.run("get_capture", {{"id", first}}), nullptr);
  e.run("restore_capture", {{"record", record}});
  // Restoring brings the capture back under its old id, so ids held elsewhere work again.
  EXPECT_EQ(e.run("get_capture", {{"id", first}})["plainText"], "Hello world");

  const Json copied = e.run("copy_captures", {{"ids", {second, first}}, {"format", "rich"}});
  EXPECT_EQ(copied["copied"], true);
  // The ids were passed as second, first, and the texts follow that order with a blank line
  // between them.
  EXPECT_EQ(e.clipboard.text, "Second capture\n\nHello world");
  EXPECT_TRUE(e.clipboard.html.contains("<p>Hello world</p>")) << e.clipboard.html.toStdString();

  const Json rendered = e.run(
      "render_parts", {{"parts", parts("2026-01-01T10:00:00.000Z", "Hi")}, {"format", "plain"}});
  // Comparing the dumped text also fixes the order of the keys, and shows that html is present as
  // null for a plain rendering.
  EXPECT_EQ(json::dump(rendered), R"({"format":"plain","text":"Hi","html":null})");

  // Two captures exist, but the restored one is still pinned and is spared. A restore that lost
  // the pin would make this 2.
  EXPECT_EQ(e.run("delete_all_captures", {{"includePinned", false}}), 1);
}

// The refused calls come first and the accepted ones last, so the same old capture serves as proof
// for both.
TEST(EngineCommands, RetentionTakesOnlyTheSettingsChoices) {
  Engine e;
  e.save("2000-01-01T10:00:00.000Z", "Old");
  // 2^32 + 30: a day count cut to 32 bits on its way would read as 30 and delete the capture.
  for (const char* command : {"count_expired", "purge_expired"}) {
    for (const std::int64_t days : {std::int64_t{-1}, std::int64_t{4294967326}}) {
      // The refusal is the expected result here, so the whole Answer is needed, not just a value.
      const Answer answer =
          testing::call(e.table, command, QString::fromStdString(json::dump(Json{{"days", days}})));
      EXPECT_FALSE(answer.ok) << command << " " << days;
      EXPECT_EQ(json::parse(answer.json),
                std::to_string(days) + " is not a retention choice. Use 7, 30, 90 or 0 (forever).");
    }
  }
  // Still listed, so neither refused purge deleted it before answering.
  EXPECT_EQ(e.run("list_timeline").size(), 1u);
  // Counting leaves the capture in place; the purge after it still finds one to delete.
  EXPECT_EQ(e.run("count_expired", {{"days", 30}}), 1);
  EXPECT_EQ(e.run("purge_expired", {{"days", 30}}), 1);
}

// Two captures with different dates, kinds and pins, so that each row and each filter can be told
// apart.
TEST(EngineCommands, TimelineRowsAndJoinedPreview) {
  Engine e;
  const Json older = e.save("2026-01-01T10:00:00.000Z", "Old note");
  const Json newer = e.save("2026-01-02T10:00:00.000Z", "Agenda item one two", store::Format::Plain,
                            store::kKindDocument, "agenda.docx");
  e.run("set_pinned", {{"id", older}, {"pinned", true}});

  const Json rows = e.run("list_timeline");
  ASSERT_EQ(rows.size(), 2u);
  // The row is compared as text, so an added, missing or reordered field fails the test. The title
  // comes from the source name and the snippet from the capture's text, whose four words give
  // wordCount 4.
  EXPECT_EQ(json::dump(rows[0]),
            R"({"id":)" + json::dump(newer) +
                R"(,"createdAt":"2026-01-02T10:00:00.000Z","kind":"document","pinned":false,)"
                R"("wordCount":4,"partCount":1,"sourceName":"agenda.docx","cleaned":false,)"
                R"("cleanedSummary":"","title":"agenda.docx","snippet":"Agenda item one two"})");
  EXPECT_EQ(rows[1]["pinned"], true);
  // The older capture passes both filters; the newer one is unpinned and has no "note" in it.
  EXPECT_EQ(e.run("list_timeline", {{"pinnedOnly", true}, {"search", "note"}}).size(), 1u);
  // A search without matches answers an empty array, not null, so a page can loop over it
  // directly.
  EXPECT_EQ(e.run("list_timeline", {{"search", "absent"}}), Json::array());

  // The ids' order is the preview's order; ids of deleted captures are left out.
  const Json preview =
      e.run("preview_captures", {{"ids", {newer, 999, older}}, {"format", "markdown"}});
  // The missing id 999 leaves no extra blank line. With no version given the cleaned one is asked
  // for, and captures that have none show their own parts.
  EXPECT_EQ(preview["text"], "Agenda item one two\n\nOld note");
  EXPECT_EQ(preview["html"], nullptr);
  EXPECT_EQ(preview["hasCleaned"], false);
  const Json rich =
      e.run("preview_captures", {{"ids", {older}}, {"format", "rich"}, {"version", "original"}});
  // Only the presence of the text is checked, which leaves the surrounding markup free to change.
  EXPECT_TRUE(rich["html"].get<std::string>().find("Old note") != std::string::npos);
}

// Values go in through save_setting and come back through load_settings, with one look at the
// stored form and one refused value in between.
TEST(EngineCommands, SettingsRoundTrip) {
  Engine e;
  // No setting has been saved yet, so this is the default.
  EXPECT_EQ(e.run("load_settings")["captureShortcut"], "Control+Shift+G");
  e.run("save_setting", {{"key", "retentionDays"}, {"value", 7}});
  e.run("save_setting", {{"key", "cleaners"}, {"value", {"secrets", "personal"}}});
  const Json settings = e.run("load_settings");
  EXPECT_EQ(settings["retentionDays"], 7);
  EXPECT_EQ(settings["cleaners"], Json({"secrets", "personal"}));
  // The list is an array to the pages but a single comma-separated text in the store, so code that
  // reads the raw setting must split it.
  EXPECT_EQ(store::readSetting(e.db, "cleaners"), "secrets,personal");

  // Null means the shortcut is acceptable; otherwise the answer is the message to show.
  EXPECT_EQ(e.run("validate_accelerator", {{"accelerator", "Control+Shift+F13"}}), nullptr);
  EXPECT_EQ(e.run("validate_accelerator", {{"accelerator", "Command+Shift"}}),
            "Add a key after the modifiers");
  const Answer refused = testing::call(e.table, "save_setting",
                                       R"({"key":"collectShortcut","value":"Control+Shift+F100"})");
  // The answer is itself a JSON string, so the quotes around F100 arrive escaped.
  EXPECT_EQ(refused.json, "\"Key \\\"F100\\\" is not supported\"");
  // The default is still there: the value was checked before being written.
  EXPECT_EQ(e.run("load_settings")["collectShortcut"], "Control+Shift+Alt+G");
  // Without a stored region, fits is false and not null, because the command tests for the region
  // first.
  EXPECT_EQ(e.run("read_repeat_region", {{"width", 100}, {"height", 100}}),
            Json({{"region", nullptr}, {"fits", false}}));
  // viewW and viewH are the values the overlay's size is compared with. The region reaches only to
  // 310 by 220, well inside 1280x800, yet that size is refused because it differs from 1440x900.
  const Json region = {{"x", 10},  {"y", 20},       {"w", 300},
                       {"h", 200}, {"viewW", 1440}, {"viewH", 900}};
  e.run("save_setting", {{"key", "lastRegion"}, {"value", region}});
  // Less than 2 pixels off in either direction still fits; 2 pixels narrower does not.
  const std::tuple<double, double, bool> sizes[] = {
      {1440, 900, true}, {1439, 901, true}, {1438, 900, false}, {1280, 800, false}};
  for (const auto& [width, height, fits] : sizes) {
    const Json answer = e.run("read_repeat_region", {{"width", width}, {"height", height}});
    EXPECT_EQ(answer["fits"], fits) << width << "x" << height;
    // The region is returned even when it doesn't fit, so a caller must look at fits before using
    // it.
    EXPECT_EQ(answer["region"], region);
  }
}

// One entry per part, in the order given. The texts are single short lines, so title and plain
// text coincide.
TEST(EngineCommands, AreaViewsGiveEachPartsTitleAndPlainText) {
  Engine e;
  Json areas = parts("2026-01-01T10:00:00.000Z", "First area");
  areas.push_back(parts("2026-01-01T10:01:00.000Z", "Second area")[0]);
  EXPECT_EQ(e.run("area_views", {{"parts", areas}}),
            Json({{{"title", "First area"}, {"plain", "First area"}},
                  {{"title", "Second area"}, {"plain", "Second area"}}}));
  // No areas give an empty array, not null.
  EXPECT_EQ(e.run("area_views", {{"parts", Json::array()}}), Json::array());
}

// The collect window's one call for its session: the first save creates it, the next ones rewrite
// it (clearing a cleaned version), a session without areas is deleted.
TEST(EngineCommands, SaveSessionKeepsOneCaptureForTheSession) {
  Engine e;
  Json areas = parts("2026-01-01T10:00:00.000Z", "Call Ann");
  // A null id asks for a new capture; the id in the answer must be passed to the next save, or
  // that save would create another one.
  const Json id = e.run("save_session", {{"id", nullptr}, {"parts", areas}, {"format", "plain"}});
  ASSERT_TRUE(id.is_number_integer());
  EXPECT_EQ(e.run("get_capture", {{"id", id}})["kind"], "session");

  // Written directly with setCleaned, so this test needs no model. Its text differs from the
  // area's own, which lets the checks below tell which version is being shown.
  const Json cleaned = {{"cleaners", {"personal"}},
                        {"parts", parts("2026-01-01T10:00:00.000Z", "Call Person A")},
                        {"report",
                         {{"cleaners", {"personal"}},
                          {"replaced", {{"name", 1}}},
                          {"terms", 0},
                          {"rewritten", 0},
                          {"changed", nullptr}}},
                        {"at", "2026-01-01T10:05:00.000Z"}};
  store::setCleaned(e.db, id.get<std::int64_t>(), structure::cleaned_from_json(cleaned));
  EXPECT_EQ(e.run("get_capture", {{"id", id}})["shownPlainText"], "Call Person A");
  EXPECT_EQ(e.run("copy_captures", {{"ids", {id}}, {"format", "plain"}})["copied"], true);
  // The copy named no version, so the cleaned text was taken.
  EXPECT_EQ(e.clipboard.text, "Call Person A");

  areas.push_back(parts("2026-01-01T10:01:00.000Z", "Then Bo")[0]);
  // The same id comes back, so the capture was rewritten and not duplicated.
  EXPECT_EQ(e.run("save_session", {{"id", id}, {"parts", areas}, {"format", "markdown"}}), id);
  const Json stored = e.run("get_capture", {{"id", id}});
  // The cleaned version was made from one area and would leave out the second, so it can't outlive
  // the rewrite.
  EXPECT_EQ(stored["cleaned"], nullptr);
  EXPECT_EQ(stored["format"], "markdown");
  EXPECT_EQ(stored["plainText"], "Call Ann\n\nThen Bo");

  // The null answer tells the page to forget its id; the next save then starts a new capture.
  EXPECT_EQ(e.run("save_session", {{"id", id}, {"parts", Json::array()}, {"format", "plain"}}),
            nullptr);
  EXPECT_EQ(e.run("get_capture", {{"id", id}}), nullptr);
  // An object where the list of parts belongs is refused while the arguments are decoded, before
  // the store is touched.
  EXPECT_FALSE(
      testing::call(e.table, "save_session", R"({"id":null,"parts":{"x":1},"format":"plain"})").ok);
}

// Arguments are decoded before the command's work is created, and a failure names both the
// argument and the command.
TEST(EngineCommands, RefuseDocumentsOfTheWrongShapeBeforeRunning) {
  Engine e;
  // The second message stops after the colon because the decoder supplies the rest; the other two
  // are given in full.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"parts":[],"format":"html"})",
       "invalid args `format` for command `render_parts`: unknown variant `html`, expected one of "
       "`plain`, `rich`, `markdown`, `visual`"},
      {R"({"parts":{"x":1},"format":"plain"})",
       "invalid args `parts` for command `render_parts`: "},
      {R"({"format":"plain"})",
       "invalid args `parts` for command `render_parts`: missing field `parts`"},
  };
  for (const auto& [body, message] : cases) {
    const Answer answer = testing::call(e.table, "render_parts", body);
    EXPECT_FALSE(answer.ok);
    // rfind with position 0 matches only at the start, so this is a prefix test that suits both
    // the full and the shortened messages.
    EXPECT_EQ(json::parse(answer.json).get<std::string>().rfind(message, 0), 0u) << answer.json;
  }
}

// A page's call that has started: the events its window received and, once it ends, its answer.
struct PendingCall {
  // Shared with the callbacks handed to dispatch, so they stay valid when the PendingCall is
  // returned by value or goes away before the job does.
  std::shared_ptr<std::vector<std::pair<QString, Json>>> events =
      std::make_shared<std::vector<std::pair<QString, Json>>>();
  std::shared_ptr<std::optional<Answer>> answer = std::make_shared<std::optional<Answer>>();
  // Keeps turning until the answer is there. The result has to be checked before answer is
  // dereferenced, since the optional is empty until then.
  bool wait() const {
    return testing::turn_until([this] { return answer->has_value(); });
  }
};

// The label names the calling window and the id its call. Both matter later: cancel_job refers to
// the id, and jobs of one window are kept apart from those of another.
PendingCall start_call(CommandTable& table, const std::string& name, const Json& args,
                       const QString& label, std::int64_t id) {
  PendingCall call;
  table.dispatch(
      name,
      [text = QString::fromStdString(json::dump(args))] { return Args::from_json_text(text); },
      Caller{label, id,
             [events = call.events](const QString& event, const QString& payload) {
               // Payloads are parsed on arrival, so tests can compare fields directly.
               events->emplace_back(event, json::parse(payload.toStdString()));
             }},
      [answer = call.answer](Answer a) { *answer = std::move(a); });
  return call;
}

// Holds one name and one password, giving the personal and the secrets cleaner one detail each to
// hide.
constexpr char kSecretText[] = "Anna Berg logs in with password: pink-Meadow4 today.";
// The page tells a stop from a failure by its code and says nothing.
constexpr char kStopped[] =
    R"({"name":"StoppedError","code":"stopped","message":"Stopped. Nothing was copied."})";

TEST(EngineCommands, CleanCaptureStoresTheCleanedVersionAndReportsProgressToItsWindow) {
  Engine e;
  vantu::testing::install_fake_model();
  vantu::testing::StandinRunner runner;
  const Json id = e.save("2026-01-01T10:00:00.000Z", kSecretText);

  // The cleaners are passed as personal, secrets on purpose: the record and the progress below
  // both list secrets first, so the order of the request doesn't decide the order of the passes.
  const PendingCall call = start_call(
      e.table, "clean_capture", {{"id", id}, {"cleaners", {"personal", "secrets"}}}, "panel", 7);
  ASSERT_TRUE(call.wait());
  ASSERT_TRUE((*call.answer)->ok) << (*call.answer)->json;
  const Json record = json::parse((*call.answer)->json);
  EXPECT_EQ(record["id"], id);
  EXPECT_EQ(record["cleaned"]["cleaners"], Json({"secrets", "personal"}));
  EXPECT_EQ(record["shownPlainText"], "Person A logs in with password: [password] today.");
  // The original text stays beside the cleaned one; only what is shown changes.
  EXPECT_EQ(record["plainText"], kSecretText);
  // The name and the password make two.
  EXPECT_EQ(record["cleanedSummary"], "2 details hidden");
  // What the job answered is also what was stored.
  EXPECT_EQ(e.run("get_capture", {{"id", id}})["cleaned"], record["cleaned"]);

  // One request per pass: secrets, then the two personal passes; done only ever grows.
  ASSERT_FALSE(call.events->empty());
  QStringList cleaners;
  int done = 0;
  for (const auto& [event, payload] : *call.events) {
    EXPECT_EQ(event, "cleaning-progress");
    // The id given to start_call, by which the page matches an event to its call.
    EXPECT_EQ(payload["jobId"], 7);
    EXPECT_GE(payload["done"].get<int>(), done);
    EXPECT_LE(payload["done"], payload["total"]);
    done = payload["done"];
    const QString cleaner = QString::fromStdString(payload["cleaner"]);
    // Appends a cleaner only when it differs from the last, so secrets, personal, personal is
    // reduced to two entries. A return to an earlier cleaner would add a third and fail the check.
    if (cleaners.isEmpty() || cleaners.back() != cleaner) cleaners.append(cleaner);
  }
  EXPECT_EQ(cleaners, (QStringList{"secrets", "personal"}));
  EXPECT_EQ(call.events->back().second,
            (Json{{"cleaner", "personal"}, {"done", 3}, {"total", 3}, {"jobId", 7}}));
}

TEST(EngineCommands, CleaningRefusesUnknownCleanersAndMissingCaptures) {
  Engine e;
  const std::string unknown =
      R"("Unknown cleaner \"spelling\". Choose from: secrets, personal, company, tone, reword.")";
  // The store is empty, so capture 1 doesn't exist either. Getting the cleaner message shows that
  // the names are checked before the capture is looked up.
  EXPECT_EQ(
      testing::call(e.table, "clean_capture", R"({"id":1,"cleaners":["secrets","spelling"]})").json,
      unknown);
  // With a known cleaner the job does start, finds no capture 99 and fails with its own message.
  EXPECT_EQ(testing::call(e.table, "clean_capture", R"({"id":99,"cleaners":["secrets"]})").json,
            R"("This capture isn't available. It may have been deleted from your captures.")");
}

TEST(EngineCommands, AStoppedCleaningKeepsTheStoredCaptureAsItWas) {
  Engine e;
  vantu::testing::install_fake_model();
  vantu::testing::StandinRunner runner;
  const Json id = e.save("2026-01-01T10:00:00.000Z", kSecretText);
  // Gives the capture a cleaned version that the stopped run could overwrite.
  const Json earlier = e.run("clean_capture", {{"id", id}, {"cleaners", {"secrets"}}});

  // The scripted request hangs, so the job can end only by being stopped. Its echo file is the
  // signal that the request has been made.
  runner.set_script(Json::array({{{"echo", runner.file("asked").toStdString()}, {"hang", true}}}));
  const PendingCall call =
      start_call(e.table, "clean_capture", {{"id", id}, {"cleaners", {"personal"}}}, "panel", 3);
  // Cancelling before this point might stop a job that hadn't begun, which would prove less.
  ASSERT_TRUE(testing::turn_until([&] { return QFileInfo::exists(runner.file("asked")); }));
  // The cancel is a call of its own with id 4; the job to stop is named by jobId 3, and the label
  // is that of the window that started it.
  EXPECT_EQ(testing::call(e.table, "cancel_job", R"({"jobId":3})", Caller{"panel", 4, {}}).json,
            "true");
  ASSERT_TRUE(call.wait());
  EXPECT_FALSE((*call.answer)->ok);
  EXPECT_EQ((*call.answer)->json, kStopped);
  const Json stored = e.run("get_capture", {{"id", id}});
  // The secrets cleaning from before is intact, neither replaced by the personal one nor cleared.
  EXPECT_EQ(stored["cleaned"], earlier["cleaned"]);
  EXPECT_EQ(stored["parts"], earlier["parts"]);
}

// Three cleanings of one capture: two from "collect", where the second replaces the first, and one
// from "panel", which has to survive that.
TEST(EngineCommands, ASecondCleaningInAWindowStopsTheFirstOnly) {
  Engine e;
  vantu::testing::install_fake_model();
  vantu::testing::StandinRunner runner;
  const Json id = e.save("2026-01-01T10:00:00.000Z", kSecretText);
  const Json clean = {{"id", id}, {"cleaners", {"secrets"}}};
  // The entries are meant for the first, other and second cleaning in that order. Waiting for each
  // echo file before starting the next call keeps the requests from swapping entries.
  runner.set_script(Json::array({{{"echo", runner.file("first").toStdString()}, {"hang", true}},
                                 {{"echo", runner.file("other").toStdString()}, {"hang", true}},
                                 {{"heuristic", true}}}));
  const PendingCall first = start_call(e.table, "clean_capture", clean, "collect", 1);
  ASSERT_TRUE(testing::turn_until([&] { return QFileInfo::exists(runner.file("first")); }));
  // Another window's cleaning is its own business.
  const PendingCall other = start_call(e.table, "clean_capture", clean, "panel", 1);
  ASSERT_TRUE(testing::turn_until([&] { return QFileInfo::exists(runner.file("other")); }));

  // Same window, new id: starting this is what stops the first cleaning, with no cancel_job call.
  const PendingCall second = start_call(e.table, "clean_capture", clean, "collect", 2);
  ASSERT_TRUE(first.wait());
  EXPECT_EQ((*first.answer)->json, kStopped);
  ASSERT_TRUE(second.wait());
  EXPECT_TRUE((*second.answer)->ok) << (*second.answer)->json;
  // Checked once both "collect" jobs have ended, so a stop that spread to the other window would
  // have had time to show.
  EXPECT_FALSE(other.answer->has_value());

  // Both windows used id 1, so the caller's label decides which job is meant. This also ends the
  // hanging request, without which the wait below would not succeed.
  EXPECT_EQ(testing::call(e.table, "cancel_job", R"({"jobId":1})", Caller{"panel", 5, {}}).json,
            "true");
  ASSERT_TRUE(other.wait());
  EXPECT_EQ((*other.answer)->json, kStopped);
}

}  // namespace
}  // namespace vantu::app
