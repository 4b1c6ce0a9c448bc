/*
 * Tests the company details stage, from its helper functions up to whole cleanParts runs. The
 * helpers are called directly with small mappings and texts. The stage tests give a FakeModel a
 * `company` callback that returns canned JSON, then check the cleaned texts, the report and the
 * prompts the model was sent. The fake keeps its requests in call order, so an index into
 * `requests` stands for a certain pass or attempt.
 */
#include "core/cleaners/company.h"

#include <gtest/gtest.h>

#include "core/cleaners/cleaner_errors.h"
#include "core/cleaners/pipeline.h"
#include "tests/support/cleaning_fakes.h"
#include "tests/support/qstring_printer.h"

namespace vantu::cleaners {
namespace {

using structure::BlockLine;
using structure::BlockType;
using testing::FakeModel;
using testing::Seen;

// Builds a model answer in the shape the stage expects: an object whose `terms` list holds id,
// text and generic. The text need not occur in a passage, which lets a test play a wrong answer.
QString terms(std::initializer_list<std::tuple<int, const char*, const char*>> items) {
  json::Json list = json::Json::array();
  for (const auto& [id, text, generic] : items) {
    list.push_back({{"id", id}, {"text", text}, {"generic", generic}});
  }
  return QString::fromStdString(json::dump({{"terms", list}}));
}

// Generics are compared without outer spaces or letter case, so the first four rows share one.
// Globex takes A and Initech B; Globex Ltd contains Globex and reuses A; $4M has a digit and keeps
// its generic; Falcon's generic is not shared.
TEST(CompanyTest, SharedGenericsGetLettersPerThing) {
  const Mapping letters = letterSharedGenerics({{"Globex", "a large customer"},
                                                {"Initech", " A large customer "},
                                                {"Globex Ltd", "a large customer"},
                                                {"$4M", "a large customer"},
                                                {"Falcon", "the new product"}});
  EXPECT_EQ(letters, (Mapping{{"Globex", "large customer A"},
                              {"Initech", "large customer B"},
                              {"Globex Ltd", "large customer A"},
                              {"$4M", "a large customer"},
                              {"Falcon", "the new product"}}));
}

TEST(CompanyTest, FirstWordsUsedAloneInMidSentenceAreAdded) {
  const Mapping mapping = {{"Northwind Traders", "the company"}, {"Acme Corp", "a supplier"}};
  auto passages = [](const QString& text) {
    return Passages{{0, PassageKind::Paragraph, text, {}}};
  };
  // The added term goes to the end of the mapping, where `back()` finds it.
  EXPECT_EQ(addFirstWordTerms(mapping, passages("We met Northwind today.")).back(),
            std::make_pair(QString("Northwind"), QString("the company")));
  // None of these adds a term: the full value, a sentence start, a possessive and another letter
  // case. Size 2 is the mapping as it went in.
  for (const char* text : {"We met Northwind Traders today.", "Northwind said no.",
                           "We met Northwind's team.", "Talk to NORTHWIND now."}) {
    EXPECT_EQ(addFirstWordTerms(mapping, passages(text)).size(), 2u) << text;
  }
}

TEST(CompanyTest, LinksAndAddressesAtTheCompanysDomainsBecomeBlanks) {
  // Globex matches under two different endings, and the two words of Northwind Traders match a
  // hyphenated domain. Punctuation after a link stays in the text.
  EXPECT_EQ(hideCompanyLinks("Mail ana@globex.com or see https://www.northwind-traders.com/about, "
                             "www.globex.io or bob@gmail.com.",
                             {"Globex", "Northwind Traders", "AB"}),
            "Mail [email] or see [link], [link] or bob@gmail.com.");
  EXPECT_EQ(hideCompanyLinks("ana@globex.com", {"AB", "$4"}), "ana@globex.com");
}

TEST(CompanyTest, TheStageReplacesDetailsKeepsHeadersAndBansTheValues) {
  auto part = testing::part_of(
      {{BlockType::Heading, {"Globex launch plan"}},
       {BlockType::Paragraph, {"Globex and Initech both pay $4.2M; email sales@globex.com."}}});
  structure::Block table;
  table.type = BlockType::Table;
  table.rows =
      std::vector<std::vector<BlockLine>>{{testing::line(10, "Owner"), testing::line(11, "Status")},
                                          {testing::line(12, "Dana"), testing::line(13, "Globex")}};
  // A table carries its cells twice, as rows and as a flat list of lines, so both are filled.
  for (const auto& row : *table.rows) table.lines.insert(table.lines.end(), row.begin(), row.end());
  part.blocks.push_back(table);

  FakeModel model;
  model.company = [](const Seen& seen) {
    // The opening words of the prompt tell pass 0 from pass 1.
    if (seen.user.startsWith("Imagine this text leaked.")) {
      return terms({{1, "$4.2M", "a seven-figure sum"}, {4, "owner", "someone"}});
    }
    // Initech comes twice and its first generic wins; `pay` maps to itself and is not counted,
    // which leaves three terms.
    return terms({{0, "Globex", "a large customer"},
                  {1, "Initech", "a large customer"},
                  {1, "Initech", "a partner"},
                  {1, "pay", "pay"}});
  };
  const auto result = cleanParts({part}, model, {{"company"}, {}, {}});
  EXPECT_EQ(testing::texts_of(result.parts),
            (QStringList{"Large customer A launch plan",
                         "Large customer A and large customer B both pay a seven-figure sum; "
                         "email [email].",
                         "Owner Status Dana Large customer A"}));
  EXPECT_EQ((*result.parts[0].blocks[2].rows)[0][1].text, "Status");
  EXPECT_EQ(result.report.terms, 3);
  EXPECT_EQ(describeReport(result.report), "3 company specifics made generic");
  // Two company passes over one batch, then one rewriting request at index 2.
  ASSERT_EQ(model.requests.size(), 3u);
  const Seen& rewrite = model.requests[2];
  EXPECT_EQ(rewrite.system, kRewriteSystemPrompt);
  EXPECT_FALSE(rewrite.user.contains("Globex"));
  EXPECT_FALSE(rewrite.user.contains("Keep names of people"));
  EXPECT_TRUE(rewrite.user.contains("\nSpecific company details in this text have been swapped"));
}

TEST(CompanyTest, MissingDetailsAreRetriedOnceThenDropped) {
  FakeModel model;
  int call = 0;
  model.company = [&call](const Seen&) {
    ++call;
    // Umbrella is in no passage, so the first attempt fails and names it in the retry note; the
    // second, given the same answer, keeps Globex and drops Umbrella.
    return terms({{0, "Globex", "a customer"}, {0, "Umbrella", "a rival"}});
  };
  const auto part = testing::part_of({{BlockType::Paragraph, {"Globex buys from us."}}});
  const auto result = cleanParts({part}, model, {{"company"}, {}, {}});
  EXPECT_EQ(testing::texts_of(result.parts), (QStringList{"A customer buys from us."}));
  EXPECT_TRUE(model.requests[1].user.contains(
      "\nLast time these were not in their passage as written: \"Umbrella\" in [0]. Copy "
      "exactly.\nPASSAGES:"));

  FakeModel broken;
  // This parses, but `terms` is a string, so the attempts fail for want of a list.
  broken.company = [](const Seen&) { return QString(R"({"terms":"none"})"); };
  try {
    cleanParts({part}, broken, {{"company"}, {}, {}});
    FAIL() << "no error";
  } catch (const CleanerError& error) {
    EXPECT_EQ(error.cleaner(), "company");
    EXPECT_EQ(error.message(),
              "Couldn't find the company details: terms is not a list. Nothing was copied.");
  }
}

}  // namespace
}  // namespace vantu::cleaners
