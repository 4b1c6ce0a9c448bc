#include "core/cleaners/rewrite_checks.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

namespace vantu::cleaners {
namespace {

// The positional values are company, tone, reword, banned and hidden, so a new field placed among
// them in RewriteOptions shifts the meaning of these lists.
const RewriteOptions kTone{false, true, false, {}, {}};
const RewriteOptions kReword{false, false, true, {}, {}};
const RewriteOptions kCompanyTone{true, true, false, {"Globex", "Project Falcon"}, {}};
// LetterCase::Any is what lets the table find the hidden value when it returns as "PINK-meadow4".
const RewriteOptions kToneHiding{
    false, true, false, {}, FoundReplacer({{"pink-Meadow4", "[password]"}}, LetterCase::Any)};

// Problem lists are compared whole, so an extra, missing or reordered message fails a case. In
// "number changed", for example, "4.2" is reported before "API" although "API" stands first in the
// sentence.
TEST(RewriteChecksTest, ProblemsInTheirOrderWithTheirTexts) {
  struct Case {
    const char* name;
    QString original;
    QString rewritten;
    PassageKind kind;
    RewriteOptions options;
    QStringList problems;
  };
  // Twenty words, so the one-in-five rule asks for 4 changed words. They hold 18 distinct words,
  // of which the expected message offers 16: "new" and "of" come last among the short ones and are
  // left out.
  const QString twenty =
      "the team met on monday and agreed that the new release would ship after the final "
      "review of open work";
  const std::vector<Case> cases = {
      {"empty",
       "Some text here",
       "  ",
       PassageKind::Paragraph,
       kTone,
       {"It came back empty. Rewrite the whole passage."}},
      {"too short",
       "one two three four five six seven eight",
       "one two three",
       PassageKind::Paragraph,
       kTone,
       {"It has 3 words but the original has 8. Keep about the same length and every point."}},
      {"heading grew",
       "Release plan",
       "The plan for the release of the product this year",
       PassageKind::Heading,
       kTone,
       {"It turned a 2-word heading into 10 words. Keep it short."}},
      {"cell grew",
       "Owner name",
       "The person who owns this task and its plan now",
       PassageKind::Cell,
       kTone,
       {"It turned a 2-word label into 10 words. Keep it short."}},
      {"number changed",
       "The API costs 4.2 dollars a month to run",
       "The api costs 4.3 dollars a "
       "month to run",
       PassageKind::Paragraph,
       kTone,
       {"It dropped or changed \"4.2\". Keep it exactly as written.",
        "It dropped or changed \"API\". Keep it exactly as written."}},
      {"company may change numbers",
       "Globex pays 4.2 dollars a month for it",
       "A large customer pays a small sum each month for it",
       PassageKind::Paragraph,
       kCompanyTone,
       {}},
      {"blank let pass by its kind word",
       "Mail [email] about the email today please",
       "Mail them about the email today please",
       PassageKind::Paragraph,
       kTone,
       {}},
      {"hidden value back in place of its blank",
       "Log in with password: [password] today",
       "Log in with password: PINK-meadow4 today",
       PassageKind::Paragraph,
       kToneHiding,
       {"It brought back a hidden detail. Keep anything in square brackets, and names like "
        "\"Person A\", exactly as written."}},
      {"hidden value only inside a longer word",
       "Log in with password: [password] today",
       "Log in with password: [password] or xpink-meadow4 today",
       PassageKind::Paragraph,
       kToneHiding,
       {}},
      {"stand-in dropped",
       "Send it to [email] now or later today",
       "Send it to the address now or later today",
       PassageKind::Paragraph,
       kTone,
       {"It dropped or changed \"[email]\". Keep it exactly as written."}},
      {"stock phrase kept",
       "Furthermore we ship on the first day",
       "Furthermore we ship on day one",
       PassageKind::Paragraph,
       kTone,
       {"It still uses \"furthermore\", which sounds machine-written. Say it in plain words."}},
      {"stock phrase added",
       "We also ship on the first day of spring",
       "Moreover we ship on the first day of spring",
       PassageKind::Paragraph,
       kTone,
       {"It uses \"moreover\", which sounds machine-written. Say it in plain words."}},
      {"stock phrase inside a word",
       "We ship on the first day",
       "We ship, delvers, on day one",
       PassageKind::Paragraph,
       kTone,
       {}},
      {"reword unchanged",
       twenty,
       twenty,
       PassageKind::Paragraph,
       kReword,
       {"Only 0% of the words changed. Replace or reorder at least 4 words, choosing from: "
        "\"team\", \"monday\", \"agreed\", \"that\", \"release\", \"would\", \"ship\", "
        "\"after\", \"final\", \"review\", \"open\", \"work\", \"the\", \"met\", \"on\", "
        "\"and\"."}},
      {"reword short passage",
       "one two three four five six seven",
       "one two three four five six "
       "seven",
       PassageKind::Paragraph,
       kReword,
       {}},
      {"company detail back",
       "A large customer pays for it every month",
       "GLOBEX pays for it every single month",
       PassageKind::Paragraph,
       kCompanyTone,
       {"It still says \"Globex\". Use a generic description instead."}},
  };
  // The case name is printed on failure, since all cases share this one expectation.
  for (const auto& c : cases) {
    EXPECT_EQ(checkRewrite(c.original, c.rewritten, c.kind, c.options), c.problems) << c.name;
  }
}

// The ratio is measured against the tokens of the first text and depends on their order, not just
// on which words occur.
TEST(RewriteChecksTest, ChangeRatioCountsReorderingAsChange) {
  EXPECT_DOUBLE_EQ(changeRatio("a b c d", "a b c d"), 0);
  // The same four words reversed share a longest common subsequence of one word, so the ratio is 1
  // - 1/4 = 0.75.
  EXPECT_DOUBLE_EQ(changeRatio("a b c d", "d c b a"), 0.75);
  // Case and outer punctuation are gone before the comparison, so restyling alone counts as no
  // change.
  EXPECT_DOUBLE_EQ(changeRatio("The cat, sat.", "the CAT sat"), 0);
  // An empty first text would mean dividing by zero tokens; the defined result is 0.
  EXPECT_DOUBLE_EQ(changeRatio("", "anything"), 0);
  // Trimming works only at the ends of a piece: "4.2%" loses its sign but keeps the inner point,
  // and "--" has nothing left and is dropped.
  EXPECT_EQ(wordTokens("  (Hello), wörld!  -- 4.2% "), (QStringList{"hello", "wörld", "4.2"}));
}

TEST(RewriteChecksTest, RemoveDashesAndRestoreStandIns) {
  const std::vector<std::pair<QString, QString>> dashes = {
      {"pages 4 – 7 and 10—12", "pages 4-7 and 10-12"},
      {"It works — mostly.", "It works, mostly."},
      {"— Start here", "Start here"},
      {"done —.", "done."},
      {"a  \t b", "a b"},
  };
  // The input is printed on failure to tell the pairs apart.
  for (const auto& [in, out] : dashes) EXPECT_EQ(removeDashes(in), out) << in.toStdString();
  // "Person A" and "[Email 2]" regain their written case, the sentence regains its capital, and
  // the added "today" stays.
  EXPECT_EQ(restoreStandIns("Ask Person A at [Email 2].", "ask person a at [email 2] today"),
            "Ask Person A at [Email 2] today");
}

TEST(RewriteChecksTest, SpecificsAndSwapCandidates) {
  const QString text =
      "Ask Dana Wu about the v2_beta build at https://x.io/a, mail ops@x.io, run `make all` by "
      "10:30 with the SDK.";
  // Results are grouped by the sort of specific, not by position: "Dana Wu" stands near the start
  // of the text but comes last. The "2" inside "v2_beta" is listed as a number ahead of the whole
  // token, and "Ask" is left out because it opens the sentence.
  EXPECT_EQ(protectedSpecifics(text, PassageKind::Paragraph, true),
            (QStringList{"https://x.io/a", "ops@x.io", "`make all`", "2", "10:30", "SDK", "v2_beta",
                         "Dana Wu"}));
  EXPECT_EQ(protectedSpecifics("Meet [name] and Person B", PassageKind::Paragraph, false),
            (QStringList{"[name]", "Person B"}));
  // "about" and "files" lead because they are longer than 3 characters; within both groups the
  // text order holds. "Dana" is protected and "4" has no letter, so neither is offered.
  EXPECT_EQ(swapCandidates("I'd ask Dana about the 4 big files", PassageKind::Paragraph, true),
            (QStringList{"about", "files", "i'd", "ask", "the", "big"}));
}

}  // namespace
}  // namespace vantu::cleaners
