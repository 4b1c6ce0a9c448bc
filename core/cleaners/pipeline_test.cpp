#include "core/cleaners/pipeline.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "core/cleaners/catalogue.h"
#include "core/cleaners/cleaner_errors.h"
#include "core/cleaners/company.h"
#include "core/cleaners/detection.h"
#include "core/cleaners/rewriting.h"
#include "core/structure/text_utils.h"
#include "tests/support/cleaning_fakes.h"
#include "tests/support/fake_runner.h"
#include "tests/support/qstring_printer.h"

namespace vantu::cleaners {
namespace {

using structure::BlockType;
using structure::CapturePart;
using testing::FakeModel;
using testing::part_of;
using testing::Seen;
using testing::texts_of;
using vantu::testing::FakeRunner;

// Puts the error's own name before its message, so one comparison checks both the type and the
// text. An exception that isn't an Error passes through and fails the test.
std::string failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return std::string(error.name()) + ": " + error.message();
  }
  return "no error";
}

// Builds a detection answer of the form {"found": [...]}, where each id is the passage the text is
// said to come from.
json::Json found(std::initializer_list<std::tuple<int, const char*, const char*>> items) {
  json::Json list = json::Json::array();
  for (const auto& [id, text, kind] : items) {
    list.push_back({{"id", id}, {"text", text}, {"kind", kind}});
  }
  return {{"found", list}};
}

TEST(PipelineTest, NoCleanersOrNoLettersMakeNoRequest) {
  FakeModel model;
  const std::vector<CapturePart> parts = {part_of({{BlockType::Paragraph, {"--- *** ---"}}})};
  const auto none = cleanParts(parts, model, {{}, {}, {}});
  EXPECT_EQ(texts_of(none.parts), texts_of(parts));
  EXPECT_EQ(describeReport(none.report), "Nothing needed changing");

  const auto all =
      cleanParts(parts, model, {{"reword", "tone", "company", "personal", "secrets"}, {}, {}});
  EXPECT_TRUE(model.requests.empty());
  EXPECT_EQ(all.report.cleaners, (QStringList{"secrets", "personal", "company", "tone", "reword"}));
  EXPECT_EQ(describeReport(all.report), "Nothing needed changing");
  EXPECT_EQ(all.parts[0].blocks[0].lines[0].raw, "--- *** ---");
}

TEST(PipelineTest, UnknownCleanerIsRefusedWithTheValidIds) {
  FakeModel model;
  EXPECT_EQ(failure_of([&] {
              cleanParts({}, model, {{"secrets", "tidy"}, {}, {}});
            }),
            "Error: Unknown cleaner \"tidy\". Choose from: secrets, personal, company, tone, "
            "reword.");
}

// A capture holding a secret, a name and an e-mail address: everything is hidden with one
// stand-in per value, and no later prompt ever holds a hidden value.
TEST(PipelineTest, DetectionHidesEverythingOnceAndLaterPromptsNeverSeeIt) {
  FakeModel model;
  model.detect = [](const Seen& seen) {
    if (seen.user.startsWith("List every person's name")) {
      return QString::fromStdString(
          json::dump(found({{0, "Tom Reed", "name"}, {1, "reed", "name"}})));
    }
    if (seen.user.startsWith("List every personal contact")) {
      return QString::fromStdString(
          json::dump(found({{1, "9 May 1990", "date of birth"}, {2, "tom@globex.com", "email"}})));
    }
    return QString::fromStdString(json::dump(found({{0, "pink-Meadow4", "password"}})));
  };
  model.confirm = [](const Seen&) { return R"({"answers":[{"n":0,"yes":false}]})"; };
  const std::vector<CapturePart> parts = {
      part_of({{BlockType::Paragraph, {"Tom Reed logs in with password: pink-Meadow4 daily."}},
               {BlockType::Paragraph, {"Reed was born 9 May 1990 and started in May."}}}),
      part_of({{BlockType::Paragraph, {"Write to tom@globex.com or ask Tom Reed again."}}})};

  std::vector<CleaningProgress> progress;
  const auto result = cleanParts(parts, model,
                                 {{"secrets", "personal", "tone"},
                                  [&progress](const CleaningProgress& p) { progress.push_back(p); },
                                  {}});

  EXPECT_EQ(texts_of(result.parts),
            (QStringList{"Person A logs in with password: [password] daily.",
                         "Person A was born 9 May 1990 and started in May.",
                         "Write to [email] or ask Person A again."}));
  EXPECT_EQ(result.report.replaced,
            (std::vector<std::pair<QString, int>>{{"password", 1}, {"email", 1}, {"name", 1}}));
  EXPECT_EQ(describeReport(result.report), "3 details hidden");

  bool past_detection = false;
  for (const auto& seen : model.requests) {
    past_detection = past_detection || seen.system == kRewriteSystemPrompt;
    if (!past_detection) continue;
    for (const char* hidden : {"pink-Meadow4", "Tom Reed", "Reed", "tom@globex.com"}) {
      EXPECT_FALSE(seen.user.contains(hidden)) << hidden;
    }
  }
  EXPECT_TRUE(past_detection);

  // 3 passes over one batch, 1 confirmation, 1 rewrite.
  EXPECT_EQ(model.requests.size(), 5u);
  ASSERT_FALSE(progress.empty());
  for (const auto& p : progress) EXPECT_LE(p.done, p.total);
  EXPECT_EQ(progress.front(), (CleaningProgress{"secrets", 0, 4}));
  EXPECT_EQ(progress.back(), (CleaningProgress{"tone", 5, 5}));
}

// The model names one spelling of each detail; every other letter case of it is hidden too, a
// rewrite that brings any spelling back is sent back, and neither the final texts nor any prompt
// after detection holds one.
TEST(PipelineTest, AHiddenValueStaysHiddenInEveryLetterCase) {
  FakeModel model;
  model.detect = [](const Seen& seen) {
    if (seen.user.startsWith("List every person's name")) {
      return QString::fromStdString(json::dump(found({{0, "Tom Reed", "name"}})));
    }
    if (seen.user.startsWith("List every secret")) {
      return QString::fromStdString(json::dump(found({{0, "pink-Meadow4", "password"}})));
    }
    return QString(R"({"found":[]})");
  };
  // The company stage's generic holds the secret: it is hidden as it goes in.
  model.company = [](const Seen& seen) {
    if (!seen.user.startsWith("Imagine this text leaked")) return QString(R"({"terms":[]})");
    return QString(R"({"terms":[{"id":1,"text":"Globex","generic":"the Pink-meadow4 firm"}]})");
  };
  // The first rewrite puts the secret back in place of its blank; the next keeps the passages.
  int rewrites = 0;
  const auto keep = model.rewrite;
  model.rewrite = [&rewrites, keep](const Seen& seen) {
    if (rewrites++ > 0) return keep(seen);
    json::Json list = json::Json::array();
    for (const auto& [id, text] : seen.passages) {
      QString back = text;
      back.replace("[password]", "PINK-MEADOW4");
      list.push_back({{"id", id}, {"text", back.toStdString()}});
    }
    return QString::fromStdString(json::dump({{"passages", list}}));
  };
  const std::vector<CapturePart> parts = {part_of(
      {{BlockType::Paragraph, {"Tom Reed logs in with the password pink-Meadow4 every day."}},
       {BlockType::Paragraph, {"TOM REED wrote PINK-MEADOW4 on a note for Globex staff."}},
       {BlockType::Paragraph, {"Later tom reed changed pink-meadow4 to something else."}}})};

  const auto result = cleanParts(parts, model, {{"secrets", "personal", "company"}, {}, {}});

  EXPECT_EQ(texts_of(result.parts),
            (QStringList{"Person A logs in with the password [password] every day.",
                         "Person A wrote [password] on a note for the [password] firm staff.",
                         "Later Person A changed [password] to something else."}));
  EXPECT_EQ(describeReport(result.report), "2 details hidden · 1 company specific made generic");
  ASSERT_EQ(rewrites, 2);
  bool past_detection = false;
  for (const auto& seen : model.requests) {
    past_detection = past_detection || seen.system != kDetectionSystemPrompt;
    if (!past_detection) continue;
    for (const char* hidden : {"pink-meadow4", "tom reed"}) {
      EXPECT_FALSE(seen.user.toLower().contains(hidden)) << hidden << "\n"
                                                         << seen.user.toStdString();
    }
  }
  EXPECT_TRUE(model.requests.back().user.contains(
      "earlier tries: It brought back a hidden detail. Keep anything in square brackets, and "
      "names like \"Person A\", exactly as written."));
}

TEST(PipelineTest, ExtractionRetriesOnceWithTheNoteThenFails) {
  FakeModel model;
  model.detect = [](const Seen& seen) {
    if (!seen.user.startsWith("List every person's name")) return QString(R"({"found":[]})");
    return QString::fromStdString(json::dump(found({{0, "Tom Reid", "name"}})));
  };
  const std::vector<CapturePart> parts = {part_of({{BlockType::Paragraph, {"Ask Tom Reed."}}})};
  EXPECT_EQ(failure_of([&] {
              cleanParts(parts, model, {{"personal"}, {}, {}});
            }),
            "CleanerError: Couldn't check this for personal details: 1 item(s) were not in their "
            "passage as written. Nothing was copied.");
  ASSERT_EQ(model.requests.size(), 2u);
  EXPECT_FALSE(model.requests[0].user.contains("Last time"));
  EXPECT_TRUE(model.requests[1].user.contains(
      "\nLast time these were not in their passage as written: \"Tom Reid\" in [0]. Copy "
      "exactly.\nPASSAGES:\n[0] Ask Tom Reed.\nJSON:"));
  EXPECT_EQ(model.requests[1].schema, model.requests[0].schema);
  EXPECT_TRUE(model.requests[1].user.startsWith(
      "List every person's name in the passages below: full names, first names on their own and "
      "surnames on their own. Only people: not companies, products, places, teams or job "
      "titles.\nCopy each one exactly as written"));
}

// Whatever the model answers, nothing crashes and nothing that is not in the text is hidden or
// added; an unusable answer ends in the cleaner's own message.
TEST(PipelineTest, AnyDetectionAnswerIsHandled) {
  const QString huge = QString(200000, u'x');
  QStringList many;
  for (int i = 0; i < 100000; ++i) many << R"({"id":0,"text":"Deploy","kind":"password"})";
  struct Case {
    const char* name;
    QString answer;
    std::string failure;  // empty: the cleaning succeeds and leaves the text as it was
  };
  const std::string no_list =
      "CleanerError: Couldn't check this for secrets: the answer had no list. Nothing was copied.";
  const std::vector<Case> cases = {
      {"not json", "Sure! {",
       "CleanerError: Couldn't check this for secrets: The model's answer "
       "was not valid JSON: "},
      {"array", "[1,2]", no_list},
      {"found is an object", R"({"found":{"id":0}})", no_list},
      {"items of the wrong shape", R"({"found":[1, "x", null, {"text": 5}]})",
       "CleanerError: Couldn't check this for secrets: 4 item(s) were not in their passage as "
       "written. Nothing was copied."},
      {"empty text", R"({"found":[{"id":0,"text":"","kind":"password"}]})",
       "CleanerError: Couldn't check this for secrets: 1 item(s) were not in their passage as "
       "written. Nothing was copied."},
      {"stand-in", R"({"found":[{"id":0,"text":"[token]","kind":"token"}]})",
       "CleanerError: Couldn't check this for secrets: 1 item(s) were not in their passage as "
       "written. Nothing was copied."},
      {"huge text", R"({"found":[{"id":0,"text":")" + huge + R"(","kind":"token"}]})",
       "CleanerError: Couldn't check this for secrets: 1 item(s) were not in their passage as "
       "written. Nothing was copied."},
      {"nested 100,000 deep", R"({"found":)" + QString(100000, '[') + QString(100000, ']') + "}",
       "CleanerError: Couldn't check this for secrets: The model's answer was not valid JSON: "
       "nesting too deep: more than 512 levels of arrays and objects at byte 521. Nothing was "
       "copied."},
      {"a hundred thousand items", R"({"found":[)" + many.join(',') + "]}",
       "CleanerError: Couldn't check this for secrets: The model's answer listed more than 256 "
       "items. Nothing was copied."},
      {"id out of range and unknown kind",
       R"({"found":[{"id":99,"text":"deploy","kind":"spaceship"}]})", ""},
      {"implausible value", R"({"found":[{"id":-1,"text":"Deploy the","kind":"IP address"}]})", ""},
      {"too short", R"({"found":[{"id":0,"text":"d","kind":"password"}]})", ""},
  };
  const std::vector<CapturePart> parts = {
      part_of({{BlockType::Paragraph, {"Deploy the [token] build today."}}})};
  for (const auto& c : cases) {
    FakeModel model;
    model.detect = [&c](const Seen&) { return c.answer; };
    std::vector<CapturePart> cleaned;
    const std::string failure = failure_of([&] {
      cleaned = cleanParts(parts, model, {{"secrets"}, {}, {}}).parts;
    });
    if (c.failure.empty()) {
      EXPECT_EQ(failure, "no error") << c.name;
      EXPECT_EQ(texts_of(cleaned), texts_of(parts)) << c.name;
    } else {
      EXPECT_TRUE(failure.starts_with(c.failure)) << c.name << ": " << failure.substr(0, 300);
      EXPECT_TRUE(failure.ends_with(". Nothing was copied.")) << c.name;
    }
  }
}

// Unusable answers to the other requests end in their cleaner's message; nothing is invented.
TEST(PipelineTest, AnyLaterAnswerIsHandled) {
  const QString huge = QString(50000, u'w');
  const std::vector<CapturePart> parts = {
      part_of({{BlockType::Paragraph, {"Ana was born on 9 May 1990 and joined the team."}}})};
  struct Case {
    const char* name;
    QStringList cleaners;
    std::function<void(FakeModel&)> setup;
    std::string failure;
  };
  const std::string unfinished =
      "CleanerError: Couldn't finish \"Sound less like AI\" on the passage \"Ana was born on 9 "
      "May 1990 and joined the team.\": ";
  const std::vector<Case> cases = {
      {"confirmation not json",
       {"personal"},
       [](FakeModel& m) {
         m.detect = [](const Seen& seen) {
           return seen.user.startsWith("List every personal contact")
                      ? QString(
                            R"({"found":[{"id":0,"text":"9 May 1990","kind":"date of birth"}]})")
                      : QString(R"({"found":[]})");
         };
         m.confirm = [](const Seen&) { return QString("yes"); };
       },
       "CleanerError: Couldn't check this for personal details: The model's answer was not valid "
       "JSON: "},
      {"company answer a list",
       {"company"},
       [](FakeModel& m) { m.company = [](const Seen&) { return QString("[]"); }; },
       "CleanerError: Couldn't find the company details: terms is not a list. Nothing was "
       "copied."},
      {"rewrite without passages",
       {"tone"},
       [](FakeModel& m) { m.rewrite = [](const Seen&) { return QString("{}"); }; },
       unfinished + "It was missing from your answer. Nothing was copied."},
      {"rewrite of a huge text",
       {"tone"},
       [&huge](FakeModel& m) {
         m.rewrite = [&huge](const Seen&) {
           return QString(R"({"passages":[{"id":0,"text":")" + huge + R"("}]})");
         };
       },
       unfinished + "It has 1 words but the original has 11."},
      {"rewrite of a thousand passages",
       {"tone"},
       [](FakeModel& m) {
         m.rewrite = [](const Seen&) {
           QStringList many;
           for (int i = 0; i < 1000; ++i) many << R"({"id":0,"text":"Ana joined."})";
           return R"({"passages":[)" + many.join(',') + "]}";
         };
       },
       unfinished + "The model's answer listed more than 256 items Nothing was copied."},
      {"rewrite with another id",
       {"tone"},
       [](FakeModel& m) {
         m.rewrite = [](const Seen&) { return QString(R"({"passages":[{"id":7,"text":"x"}]})"); };
       },
       unfinished + "It was missing from your answer. Nothing was copied."},
  };
  for (const auto& c : cases) {
    FakeModel model;
    c.setup(model);
    const std::string failure = failure_of([&] { cleanParts(parts, model, {c.cleaners, {}, {}}); });
    EXPECT_TRUE(failure.starts_with(c.failure)) << c.name << ": " << failure.substr(0, 300);
  }
}

TEST(PipelineTest, AStopDuringARequestThrowsTheAnswerAway) {
  std::stop_source stop;
  FakeRunner run([&](const llm::ModelRequest&) {
    stop.request_stop();
    return QString(R"({"found":[]})");
  });
  const std::vector<CapturePart> parts = {part_of({{BlockType::Paragraph, {"Ask Tom Reed."}}})};
  EXPECT_EQ(failure_of([&] {
              cleanParts(parts, run, {{"secrets", "personal"}, {}, stop.get_token()});
            }),
            "StoppedError: Stopped. Nothing was copied.");
  EXPECT_EQ(run.requests.size(), 1u);

  // A runner that fails because it was killed by the stop is a stop too.
  std::stop_source killed;
  FakeRunner failing([&](const llm::ModelRequest&) -> QString {
    killed.request_stop();
    throw Error("The model runtime stopped: killed");
  });
  EXPECT_EQ(failure_of([&] {
              cleanParts(parts, failing, {{"tone"}, {}, killed.get_token()});
            }),
            "StoppedError: Stopped. Nothing was copied.");
  // Without a stop, a failing runner's error passes through unchanged.
  FakeRunner broken(
      [](const llm::ModelRequest&) -> QString { throw Error("The model runtime is missing: /x"); });
  EXPECT_EQ(failure_of([&] {
              cleanParts(parts, broken, {{"tone"}, {}, {}});
            }),
            "Error: The model runtime is missing: /x");
}

TEST(PipelineTest, ProgressLinesAndReports) {
  // The line shows the request under way, one more than those done, but never more than the total:
  // 1 of 5 done reads "2 of 5", and 5 of 5 stays as it is. With a single request the count is left
  // out.
  EXPECT_EQ(progressLine({"secrets", 1, 5}), "Hiding secrets · 2 of 5");
  EXPECT_EQ(progressLine({"reword", 5, 5}), "Rewording · 5 of 5");
  EXPECT_EQ(progressLine({"tone", 0, 1}), "Making it sound less like AI");
  CleaningReport report;
  report.replaced = {{"password", 1}};
  report.rewritten = 3;
  // Parts of the report that are zero are left out, and one detail is worded in the singular.
  EXPECT_EQ(describeReport(report), "1 detail hidden · 3 passages rewritten");
  report.replaced = {{"password", 1}, {"name", 2}};
  report.terms = 1;
  report.rewritten = 1;
  report.changed = 0.234;
  // The kinds are added up, 1 + 2 = 3 details, and the share 0.234 is shown as a whole percentage.
  EXPECT_EQ(describeReport(report),
            "3 details hidden · 1 company specific made generic · 1 passage rewritten · 23% of "
            "words changed");
  report.terms = 4;
  EXPECT_TRUE(describeReport(report).contains("4 company specifics made generic"));
  // The report is stored as JSON, so every field that equality compares has to survive the trip
  // there and back.
  EXPECT_EQ(report_from_json(to_json(report)), report);
  // Without a cleaned version there is nothing to describe, which gives an empty text and not
  // "Nothing needed changing".
  EXPECT_EQ(describeReport(std::optional<structure::CleanedVersion>()), "");
  EXPECT_EQ(describeReport(structure::CleanedVersion{{}, {}, to_json(report), {}}),
            describeReport(report));
}

}  // namespace
}  // namespace vantu::cleaners
