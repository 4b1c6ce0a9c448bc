#include "core/cleaners/found_set.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

namespace vantu::cleaners {
namespace {

TEST(FoundSetTest, AddSkipsShortValuesStandInsAndRepeats) {
  FoundSet set;
  set.add(" x ", "password");
  set.add("[email 2]", "email");
  set.add("Person B", "name");
  set.add("pink-Meadow4", "password");
  set.add("pink-Meadow4", "token");
  EXPECT_EQ(set.size(), 1u);
  EXPECT_EQ(set.map(), (Mapping{{"pink-Meadow4", "[password]"}}));
}

// "Reed" is added before "Tom Reed" yet follows it in the mapping and takes its Person A, which
// leaves Person B for Ana.
TEST(FoundSetTest, NamesShareTheFullNamesStandInAndBlanksAreNumberedPerKind) {
  FoundSet set;
  set.add("a@x.io", "email");
  set.add("Reed", "name");
  set.add("b@x.io", "email");
  set.add("Tom Reed", "name");
  set.add("Ana", "name");
  set.add("c@x.io", "email");
  set.add("4111 1111 1111 1111", "card number");
  EXPECT_EQ(set.map(), (Mapping{{"a@x.io", "[email 1]"},
                                {"b@x.io", "[email 2]"},
                                {"c@x.io", "[email 3]"},
                                {"Tom Reed", "Person A"},
                                {"Reed", "Person A"},
                                {"Ana", "Person B"},
                                {"4111 1111 1111 1111", "[card number]"}}));
  // The full name has to be replaced as a whole: replacing "Reed" first would leave "Tom Person
  // A".
  EXPECT_EQ(set.apply("Reed wrote to b@x.io; Tom Reed and Ana agreed."),
            "Person A wrote to [email 2]; Person A and Person B agreed.");
}

TEST(FoundSetTest, EverySpellingOfAValueIsTheSameValue) {
  FoundSet set;
  set.add("Tom Reed", "name");
  set.add("pink-Meadow4", "password");
  set.add("PINK-MEADOW4", "token");
  set.add("REED", "name");
  EXPECT_EQ(set.size(), 3u);
  const QString text = "TOM REED: pink-meadow4. REED again: PINK-MEADOW4.";
  EXPECT_EQ(
      set.map(text),
      (Mapping{{"Tom Reed", "Person A"}, {"REED", "Person A"}, {"pink-Meadow4", "[password]"}}));
  // Two name entries occur in the text but share Person A, so the count is 1.
  EXPECT_EQ(set.counts(text), (std::vector<std::pair<QString, int>>{{"name", 1}, {"password", 1}}));
  EXPECT_EQ(set.apply(text), "Person A: [password]. Person A again: [password].");
}

TEST(FoundSetTest, AMappingForATextCountsOnlyValuesThatOccurOnTheirOwn) {
  FoundSet set;
  set.add("ana@globex.com", "email");
  set.add("globex.com", "connection string");
  set.add("bo@x.io", "email");
  set.add("Ana", "name");
  const QString text = "Write to ana@globex.com or to Ana.";
  EXPECT_EQ(set.map(text), (Mapping{{"ana@globex.com", "[email]"}, {"Ana", "Person A"}}));
  EXPECT_EQ(set.counts(text), (std::vector<std::pair<QString, int>>{{"email", 1}, {"name", 1}}));
  EXPECT_TRUE(set.counts("nothing").empty());
}

}  // namespace
}  // namespace vantu::cleaners
