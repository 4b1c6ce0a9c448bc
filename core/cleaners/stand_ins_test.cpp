#include "core/cleaners/stand_ins.h"

#include <gtest/gtest.h>

#include "core/base/errors.h"
#include "core/cleaners/model_answers.h"
#include "tests/support/qstring_printer.h"

namespace vantu::cleaners {
namespace {

TEST(StandInsTest, IsStandInTakesOnlyOneWholeStandIn) {
  struct Case {
    QString text;
    bool stand_in;
  };
  const std::vector<Case> cases = {
      {"[password]", true}, {" [email 2] ", true},     {"[card number]", true},
      {"Person A", true},   {"Person ZZ", true},       {"Person AAA", false},
      {"[2fa]", false},     {"[email] [name]", false}, {"a [name]", false},
      {"Persons A", false}, {"person A", false},       {"[]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isStandIn(c.text), c.stand_in) << c.text.toStdString();
}

TEST(StandInsTest, ReplaceFoundPrefersLongerValuesAndKeepsWordsAndStandIns) {
  // "Reed" is listed before the longer "Tom Reed", so the first case passes only if the values are
  // sorted by length.
  const Mapping mapping = {{"Reed", "Person A"}, {"Tom Reed", "Person B"}, {"C++", "[lang]"}};
  struct Case {
    QString text;
    QString expected;
  };
  // "Reeds" is kept by the guard after the value, while the apostrophe in "Reed's" is no word
  // character and lets the match through.
  const std::vector<Case> cases = {
      {"Tom Reed met Reed", "Person B met Person A"},
      {"Reeds and Reed's", "Reeds and Person A's"},
      {"[name] Reed", "[name] Person A"},
      {"a Person A note: Reed", "a Person A note: Person A"},
      {"C++ and C+++x", "[lang] and [lang]+x"},
      {"nothing here", "nothing here"},
  };
  for (const auto& c : cases) EXPECT_EQ(replaceFound(c.text, mapping), c.expected);
  EXPECT_EQ(replaceFound("Reed", {}), "Reed");
  // A value inside a stand-in is never replaced.
  EXPECT_EQ(replaceFound("[email] and email", {{"email", "[x]"}}), "[email] and [x]");
  // In any letter case every spelling is found, but stand-ins only as they are spelt.
  const FoundReplacer any_case(mapping, LetterCase::Any);
  EXPECT_EQ(any_case.replace("TOM REED met reed, not Reeds, in [NAME]"),
            "Person B met Person A, not Reeds, in [NAME]");
  EXPECT_EQ(replaceFound("TOM REED", mapping), "TOM REED");
  EXPECT_EQ(replaceFound("a person a", {{"person a", "[x]"}}, LetterCase::Any), "a [x]");
  EXPECT_TRUE(any_case.occurs_in("ask c++ first"));
  EXPECT_FALSE(any_case.occurs_in("Person A and [reed]"));
  // A default-built replacer has no values and answers before its regex is used.
  EXPECT_FALSE(FoundReplacer().occurs_in("Reed"));
}

TEST(StandInsTest, MatchCapitalisationAndPersonLabels) {
  EXPECT_EQ(matchCapitalisation("Globex sells", "a large customer sells"),
            "A large customer sells");
  EXPECT_EQ(matchCapitalisation("globex sells", "a large customer"), "a large customer");
  EXPECT_EQ(matchCapitalisation("Globex", "[name]"), "[name]");
  EXPECT_EQ(matchCapitalisation("Élan", "étoile"), "Étoile");
  // The pairs 25/26 and 701/702 are where a label grows by a letter: 26 + 26 * 26 = 702 labels
  // have at most two.
  const std::vector<std::pair<int, QString>> labels = {{0, "Person A"},    {25, "Person Z"},
                                                       {26, "Person AA"},  {27, "Person AB"},
                                                       {701, "Person ZZ"}, {702, "Person AAA"}};
  for (const auto& [n, label] : labels) EXPECT_EQ(personLabel(n), label) << n;
}

TEST(ModelAnswersTest, ParseModelJsonStripsTheEndMarkerAndNamesParseErrors) {
  EXPECT_EQ(parseModelJson("  {\"found\":[]} [end of text]\n"), json::parse(R"({"found":[]})"));
  try {
    parseModelJson("Sure! Here it is");
    // FAIL ends the test here if nothing was thrown; otherwise the catch block does the checking.
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_TRUE(error.message().starts_with("The model's answer was not valid JSON: "))
        << error.message();
  }
}

TEST(ModelAnswersTest, FindInPassagesGivesThePassagesSpellingAndSkipsStandIns) {
  const Passages batch = {{0, PassageKind::Paragraph, "Mail [email] or Person A.", {}},
                          {1, PassageKind::Paragraph, "Ask TOM REED about the Email.", {}}};
  EXPECT_EQ(findInPassages(batch, "  tom reed "), QString("TOM REED"));
  EXPECT_EQ(findInPassages(batch, "email"), QString("Email"));  // not inside "[email]"
  EXPECT_EQ(findInPassages(batch, "Person A"), std::nullopt);
  EXPECT_EQ(findInPassages(batch, "   "), std::nullopt);
  EXPECT_EQ(findInPassages(batch, "Ana"), std::nullopt);
}

}  // namespace
}  // namespace vantu::cleaners
