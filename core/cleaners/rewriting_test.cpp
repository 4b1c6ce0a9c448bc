/*
 * Drives rewriteBatch and forceWordSwaps with a scripted model and compares the accepted texts,
 * the prompts and the progress counts. The fake model records every request, so the tests can show
 * which passages were sent again, with which problems and in how many calls. Together they cover
 * the whole ladder: batch retry, single passages, word swaps and the final error. Exact prompt
 * fragments are compared, so a changed instruction or problem message shows up here.
 */
#include "core/cleaners/rewriting.h"

#include <gtest/gtest.h>

#include "core/cleaners/cleaner_errors.h"
#include "tests/support/cleaning_fakes.h"
#include "tests/support/fake_runner.h"
#include "tests/support/qstring_printer.h"

namespace vantu::cleaners {
namespace {

using testing::FakeModel;
using testing::Seen;

// Builds an answer in the shape requestRewrite reads. Leaving an id out of the map plays a model
// that forgot the passage.
QString answer_of(const std::map<int, QString>& texts) {
  json::Json list = json::Json::array();
  for (const auto& [id, text] : texts) list.push_back({{"id", id}, {"text", text.toStdString()}});
  return QString::fromStdString(json::dump({{"passages", list}}));
}

// Records the progress calls. The functions it hands out point back to this object, so it has to
// outlive the call they are passed to.
struct Counted {
  std::vector<int> added;
  int done = 0;
  RewriteProgress progress() {
    return {[this](int n) { added.push_back(n); }, [this] { ++done; }};
  }
};

// One passage passes at each attempt: 0 at once, 1 in the second shared request and 2 when sent
// alone.
TEST(RewritingTest, RetriesTheFailingPassagesInTheBatchThenOneByOne) {
  const Passages batch = {
      {0, PassageKind::Paragraph, "We ship the new build on the first day of spring.", {}},
      {1, PassageKind::Paragraph, "Ask the team before you merge anything into main.", {}},
      {2, PassageKind::Item, "Furthermore we need a review.", {}}};
  std::vector<QStringList> args;
  FakeModel model;
  int call = 0;
  model.rewrite = [&call](const Seen& seen) {
    switch (call++) {
      case 0:  // passage 1 missing, passage 2 keeps a stock phrase, dashes removed before checks
        // The double space and the dash are tidied before the checks, so the accepted text ends in
        // "spring, early." and passage 0 is not sent again.
        return answer_of({{0, "We ship the new build on the first  day of spring — early."},
                          {2, "Furthermore, a review is needed."}});
      case 1:
        // Passage 0 has been accepted, so just the two failures share the second request.
        EXPECT_EQ(seen.passages.size(), 2u);
        return answer_of({{1, "Check with the team before you merge anything into main."},
                          {2, "Furthermore, we need review."}});
      default:
        // From the third attempt on each passage has a request of its own.
        EXPECT_EQ(seen.passages.size(), 1u);
        return answer_of({{2, "We also need a review."}});
    }
  };
  // Wraps the model to record the raw arguments too, where temperature and seed can be read.
  vantu::testing::FakeRunner with_args([&](const llm::ModelRequest& request) {
    args.push_back(request.args);
    return model.run(request, {});
  });
  Counted counted;
  const auto accepted =
      rewriteBatch(batch, {false, true, false, {}, {}}, with_args, counted.progress());
  EXPECT_EQ(accepted,
            (std::map<int, QString>{{0, "We ship the new build on the first day of spring, early."},
                                    {1, "Check with the team before you merge anything into main."},
                                    {2, "We also need a review."}}));
  ASSERT_EQ(model.requests.size(), 3u);
  // Each retried passage carries its own problems, placed after the rules and before the passages.
  EXPECT_TRUE(model.requests[1].user.contains(
      "\nPassage [1] earlier tries: It was missing from your answer. Fix all of these at once.\n"
      "Passage [2] earlier tries: It still uses \"furthermore\", which sounds machine-written. "
      "Say it in plain words. Fix all of these at once.\nPASSAGES:\n[1] Ask the team"));
  // Tone starts at (7 + 0) / 10 and rises by a tenth with each attempt.
  EXPECT_EQ(args[0][1], "0.7");
  EXPECT_EQ(args[1][1], "0.8");
  EXPECT_EQ(args[2][1], "0.9");
  EXPECT_EQ(args[2][3], "3");  // seed 1 + attempt
  // The first request adds nothing to the total; the two retries add and finish one each.
  EXPECT_EQ(counted.added, (std::vector<int>{1, 1}));
  EXPECT_EQ(counted.done, 2);
  // Specifics are protected without "company"; the rules line says so.
  EXPECT_TRUE(model.requests[0].user.contains(
      "exactly as written. Keep names of people, places, products and organisations, numbers, "
      "URLs and technical terms exactly as written.\n"));
}

TEST(RewritingTest, APassageThatNeverPassesStopsWithItsExcerpt) {
  const Passages batch = {{4,
                           PassageKind::Paragraph,
                           "Moreover the quarterly report shows that our support queue is shorter "
                           "than it was last year.",
                           {}}};
  FakeModel model;
  // Echoes the passage, so "Moreover" survives every attempt and the same problem returns each
  // time.
  model.rewrite = [](const Seen& seen) { return answer_of({{4, seen.passages.at(4)}}); };
  Counted counted;
  try {
    rewriteBatch(batch, {false, true, false, {}, {}}, model, counted.progress());
    FAIL() << "no error";
  } catch (const CleanerError& error) {
    EXPECT_EQ(error.cleaner(), "tone");
    // The excerpt breaks off inside "queue" because it holds 57 characters before the dots. The
    // repeated problem appears once, as the message quotes the last attempt only.
    EXPECT_EQ(error.message(),
              "Couldn't finish \"Sound less like AI\" on the passage \"Moreover the quarterly "
              "report shows that our support queu...\": It still uses \"moreover\", which "
              "sounds machine-written. Say it in plain words. Nothing was copied.");
  }
  // Three attempts and no swap request, which is kept for reword.
  EXPECT_EQ(model.requests.size(), 3u);
}

TEST(RewritingTest, UnreadableAnswersAreRetriedWithTheParseMessage) {
  const Passages batch = {{0, PassageKind::Paragraph, "Ship it on Monday morning.", {}}};
  FakeModel model;
  int call = 0;
  model.rewrite = [&call](const Seen&) {
    // The first answer cannot be parsed; the second is accepted.
    return call++ == 0 ? QString("not json") : answer_of({{0, "Ship it Monday morning."}});
  };
  Counted counted;
  const auto accepted =
      rewriteBatch(batch, {false, true, false, {}, {}}, model, counted.progress());
  EXPECT_EQ(accepted.at(0), "Ship it Monday morning.");
  // Only the start of the message is compared, since details from the parser follow it.
  EXPECT_TRUE(model.requests[1].user.contains(
      "Passage [0] earlier tries: The model's answer was not valid JSON: "));
}

// The model returns the passage unchanged at all four attempts, which leaves the word swaps as the
// only way to an accepted text.
TEST(RewritingTest, RewordFallsBackToWordSwaps) {
  const Passage passage{0,
                        PassageKind::Paragraph,
                        "The team reviewed every change before the release and agreed that the "
                        "final build would ship after lunch today.",
                        {}};
  FakeModel model;
  model.rewrite = [](const Seen& seen) { return answer_of({{0, seen.passages.at(0)}}); };
  // Three pairs apply: "the", "team" (its replacement is trimmed) and "reviewed". The others are
  // refused in turn: "before" would give "the the", "FINAL" differs only in case, "two words" is
  // not one word, and "nonsense" is no candidate.
  model.swap = [](const Seen&) {
    return QString(R"({"swaps":[{"word":"the","replacement":"our"},)"
                   R"({"word":"team","replacement":" crew "},)"
                   R"({"word":"before","replacement":"the"},)"
                   R"({"word":"reviewed","replacement":"checked"},)"
                   R"({"word":"final","replacement":"FINAL"},)"
                   R"({"word":"lunch","replacement":"two words"},)"
                   R"({"word":"nonsense","replacement":"x"}]})");
  };
  Counted counted;
  const auto accepted =
      rewriteBatch({passage}, {false, false, true, {}, {}}, model, counted.progress());
  // Only the first "The" changes, and it keeps its capital. 3 of 19 words differ, a ratio of about
  // 0.16, which checkRewrite accepts.
  EXPECT_EQ(accepted.at(0),
            "Our crew checked every change before the release and agreed that the final build "
            "would ship after lunch today.");
  ASSERT_EQ(model.requests.size(), 5u);  // 4 rewrite attempts, then one swap request
  const Seen& swap = model.requests[4];
  EXPECT_EQ(swap.system, kSwapSystemPrompt);
  // The passage has 19 words: a tenth rounded up is 2, plus one makes 3.
  EXPECT_TRUE(swap.user.startsWith("Choose 3 different words from WORDS"));
  EXPECT_TRUE(swap.user.endsWith(
      "\nSENTENCE: " + passage.text +
      "\nWORDS: team, reviewed, every, change, before, release, agreed, that, final, build, "
      "would, ship, after, lunch, today, the, and\n\nJSON:"));
  // With 17 candidates the upper bound is 3 + 2 = 5.
  EXPECT_EQ(swap.schema["properties"]["swaps"]["minItems"], 3);
  EXPECT_EQ(swap.schema["properties"]["swaps"]["maxItems"], 5);
  EXPECT_TRUE(model.requests[3].user.contains(
      "Only 0% of the words changed. Replace or reorder at least 4 words, choosing from: "
      "\"team\", \"reviewed\""));
  // Attempts two to four and the swap request each add one; the first attempt adds none.
  EXPECT_EQ(counted.added, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(counted.done, 4);
}

TEST(RewritingTest, NoSwapRequestWithTooFewCandidates) {
  FakeModel model;
  // Three words make 2 swaps necessary, but only "at" can be offered: "API" is protected and
  // "10:30" has no letter. The function gives up before it calls the model.
  const Passage passage{0, PassageKind::Paragraph, "API at 10:30.", {}};
  EXPECT_EQ(forceWordSwaps(passage, {false, false, true, {}, {}}, model), std::nullopt);
  EXPECT_TRUE(model.requests.empty());
}

}  // namespace
}  // namespace vantu::cleaners
