// The whole cleaning through the runner stand-in's heuristic answers: every request goes through
// the real request builder, run_llama and the stand-in's command line, and every answer is checked
// as a model's would be.
#include <gtest/gtest.h>

#include <QFile>

#include "core/cleaners/pipeline.h"
#include "tests/support/cleaning_fakes.h"
#include "tests/support/fake_model.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/standin_runner.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::cleaners {
namespace {

using structure::BlockType;

// Runs the five cleaners over one part of four blocks, compares the texts, the report and the
// progress, and then reads the echoed prompts back to see that hidden values are gone from the
// later ones.
TEST(StandinCleaningTest, AllFiveCleanersEndToEnd) {
  vantu::testing::XdgSandbox sandbox;
  vantu::testing::install_fake_model();
  vantu::testing::StandinRunner runner;
  const auto part = testing::part_of(
      {{BlockType::Heading, {"Launch notes"}},
       {BlockType::Paragraph,
        {"Tom Reed logs in with password: pink-Meadow4 and sends the new plan to "
         "tom.reed@example.com before the meeting."}},
       {BlockType::Paragraph, {"Reed was born on 3 March 1990 and started the job in May."}},
       {BlockType::Paragraph,
        {"Furthermore the team agreed to buy the big server from Acme Corp for $4.2M in Q3 "
         "2027."}}});
  // Every run answers heuristically and leaves its prompt in a file of its own.
  json::Json steps = json::Json::array();
  // The 40 steps are only what the script offers; how many were used is counted below from the
  // files left behind.
  for (int i = 0; i < 40; ++i) {
    steps.push_back(
        {{"echo", runner.file(QString("run%1.json").arg(i)).toStdString()}, {"heuristic", true}});
  }
  runner.set_script(steps);

  std::vector<CleaningProgress> progress;
  const auto result = cleanParts({part}, llm::model_runner(),
                                 {{"secrets", "personal", "company", "tone", "reword"},
                                  [&](const CleaningProgress& p) { progress.push_back(p); },
                                  {}});
  // The heading comes through unchanged. "Tom Reed" and the later "Reed" both become "Person A",
  // so one person keeps one label across blocks.
  EXPECT_EQ(testing::texts_of(result.parts),
            (QStringList{"Launch notes",
                         "Person A signs in with password: [password] and sends the fresh scheme "
                         "to [email] ahead of the session.",
                         "Person A was born on [date of birth] and began the task in May.",
                         "Also the group concurred to purchase the large server from a partner "
                         "company for a big sum in a later quarter."}));
  // The four details are the person, the password, the email address and the date of birth;
  // "Person A" counts once though it appears twice. The three specifics are the company, the sum
  // and the quarter.
  EXPECT_EQ(describeReport(result.report),
            "4 details hidden · 3 company specifics made generic · 3 passages rewritten · 25% of "
            "words changed");
  // Must stop the test when it fails, since back() on an empty vector is undefined.
  ASSERT_FALSE(progress.empty());
  for (const auto& p : progress) EXPECT_LE(p.done, p.total);
  EXPECT_EQ(progress.back().done, progress.back().total);

  // After detection no prompt holds a hidden value.
  int runs = 0;
  bool past_detection = false;
  // The files are numbered from 0, so the first missing one ends the loop and leaves the number of
  // runs in runs.
  for (; QFile::exists(runner.file(QString("run%1.json").arg(runs))); ++runs) {
    const QString prompt =
        QString::fromStdString(runner.echoed(QString("run%1.json").arg(runs))["prompt"]);
    // The first prompt with the company system prompt marks the end of detection, and the flag
    // then stays set. Earlier prompts are skipped because detection has to read the details in
    // order to find them.
    past_detection = past_detection || prompt.contains(kCompanySystemPrompt);
    if (!past_detection) continue;
    for (const char* hidden : {"pink-Meadow4", "Tom", "Reed", "tom.reed@example.com", "1990"}) {
      EXPECT_FALSE(prompt.contains(hidden)) << "run " << runs << " holds " << hidden;
    }
  }
  // Without this check the loop could skip every prompt and the test would still pass.
  EXPECT_TRUE(past_detection);
  // Ties the last progress record to the runs that really left a file.
  EXPECT_EQ(runs, progress.back().done);
}

}  // namespace
}  // namespace vantu::cleaners
