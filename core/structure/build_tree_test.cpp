/*
 * Checks the tree builder from outside, through buildTree alone. A small set of input lines and
 * JSON fragments is combined into answers, each usually differing from a valid one in a single
 * point. One group checks the assembled tree, one the unusual answers that must pass, one the
 * exact code and message of each refusal, and the last the rule for words repaired across a
 * hyphen.
 */
#include "core/structure/build_tree.h"

#include <gtest/gtest.h>

#include "core/structure/structure_errors.h"
#include "tests/support/qstring_printer.h"

namespace vantu::structure {
namespace {

std::vector<InputLine> inputs(const QStringList& texts, std::int64_t first_id = 0) {
  std::vector<InputLine> lines;
  for (const auto& text : texts) {
    const double y = 0.1 * double(lines.size());
    lines.push_back(InputLine{first_id + std::int64_t(lines.size()), text, Box{0.05, y, 0.5, 0.03},
                              std::nullopt});
  }
  return lines;
}

const std::vector<InputLine> kLines = inputs(
    {"Meeting  notes", "We agreed to ship on Fri-", "day and review.", "Name", "Owner", "Page 2"});

// Together these four fragments account for each of the six lines once: 0 in the heading, 1 and 2
// in the paragraph, 3 and 4 in the table, 5 dropped. A case that changes one of them must keep
// that balance, or it may fail on a different check than the one it means to test.
const char* kHeading = R"({"type":"heading","level":1,"lineIds":[0]})";
const char* kParagraph = R"({"type":"paragraph","lineIds":[1,2]})";
const char* kTable = R"({"type":"table","lineIds":[3,4],"rows":[[3,4]]})";
const char* kDropped = R"({"lineId":5,"reason":"page number"})";

// Only the start of the message. What follows "value - " is the JSON parser's own detail, so the
// comparison leaves it out.
const std::string kSyntaxError =
    "Model output was not valid JSON: parse error at line 1, column 1: syntax error while parsing "
    "value - ";

// Both arguments are the inside of a JSON array, with entries already separated by commas. They
// are inserted unchecked, so a case can pass broken or misplaced JSON; an empty string gives an
// empty array.
std::string answer(const std::string& blocks, const std::string& dropped = kDropped) {
  return R"({"blocks":[)" + blocks + R"(],"dropped":[)" + dropped + "]}";
}

std::string valid_blocks(const std::string& table = kTable) {
  return std::string(kHeading) + "," + kParagraph + "," + table;
}

TEST(BuildTree, AssemblesTheTreeFromTheInputLines) {
  std::vector<InputLine> lines = kLines;
  // The tab must collapse to one space in text but stay in raw, while the no-break space and the
  // space at the end must vanish from both.
  lines[0].text = "Meeting \t notes\u00A0 ";
  const BlockTree tree = buildTree(lines, QString::fromStdString(answer(valid_blocks())));
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree[0].type, BlockType::Heading);
  EXPECT_EQ(tree[0].level, 1);
  EXPECT_FALSE(tree[0].ordered.has_value());
  EXPECT_EQ(tree[0].lines[0].text, "Meeting notes");
  EXPECT_EQ(tree[0].lines[0].raw, "Meeting \t notes");
  EXPECT_EQ(tree[1].lines.size(), 2u);  // "Friday" is no recognised word, but a hyphen join
  EXPECT_EQ(tree[1].lines[1].box.y, lines[2].box.y);
  EXPECT_FALSE(tree[1].rows.has_value());
  ASSERT_TRUE(tree[2].rows.has_value());
  EXPECT_EQ((*tree[2].rows)[0][1].text, "Owner");
  EXPECT_EQ((*tree[2].rows)[0][1].id, 4);
}

TEST(BuildTree, AcceptsWhatTheRulesAllow) {
  const struct {
    const char* name;
    std::vector<InputLine> lines;
    std::string answer;
  } cases[] = {
      {"ids from 40, integral floats, extra keys, flags on any type",
       inputs({"Title", "one", "two"}, 40),
       R"({"note":"x","blocks":[{"type":"caption","level":2.0,"ordered":true,"lineIds":[40.0]},)"
       R"({"type":"list","lineIds":[41],"rows":[[42,40]]}],"dropped":[{"lineId":42,"reason":""}]})"},
      {"hyphen join across a line without text", inputs({"ship on Fri-", " ", "day"}),
       R"({"blocks":[{"type":"paragraph","lineIds":[0,1,2]}],"dropped":[]})"},
      {"a repaired word found inside a line", inputs({"Friday Fri-", "day"}),
       R"({"blocks":[{"type":"heading","lineIds":[0,1]}],"dropped":[]})"},
  };
  // For "Friday Fri-" and "day" the repaired word already stands in the first line, so the
  // vocabulary accepts it before the hyphen rule is asked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NO_THROW(buildTree(c.lines, QString::fromStdString(c.answer)));
  }
  // Ids with gaps and out of order are found by value.
  std::vector<InputLine> scattered = inputs({"alpha", "beta", "gamma"});
  // Ids 10, 3, 7 do not count up by one, so the lookup has to go through the hash map and not
  // through arithmetic.
  scattered[0].id = 10;
  scattered[1].id = 3;
  scattered[2].id = 7;
  const BlockTree by_value = buildTree(
      scattered,
      R"({"blocks":[{"type":"code","lineIds":[7,10]}],"dropped":[{"lineId":3,"reason":"x"}]})");
  // Id 7 belongs to the third line and id 10 to the first, so the block follows the answer's order
  // and not that of the input.
  EXPECT_EQ(by_value[0].lines[0].text, "gamma");
  EXPECT_EQ(by_value[0].lines[1].text, "alpha");
  // Id 8 lies between existing ids but matches none, so a lookup by range alone would wrongly
  // accept it.
  EXPECT_THROW(buildTree(scattered, R"({"blocks":[{"type":"code","lineIds":[8]}],"dropped":[]})"),
               StructureError);

  // Rows of a block that is not a table are kept and not compared; their ids must still exist.
  const BlockTree tree = buildTree(cases[0].lines, QString::fromStdString(R"({"blocks":[
      {"type":"paragraph","lineIds":[40,41],"rows":[[42]]}],"dropped":[{"lineId":42,"reason":"x"}]})"));
  // Cell 42 takes its text from the input line "two", even though the answer also drops that line.
  EXPECT_EQ((*tree[0].rows)[0][0].text, "two");
}

// Where an answer breaks several rules, the expected message also fixes the order of the checks.
// The table without rows comes before a block with unknown id 9, and must be the one reported.
// Changing the order or wording of a check means changing this table.
TEST(BuildTree, RefusesWithTheCodeAndMessageOfTheFirstFailedCheck) {
  const struct {
    const char* name;
    // In the deeply nested case the opening text takes 11 bytes and two levels. The inner brackets
    // start at byte 12 with level 3, reach level 512 at byte 521, and so break the limit at byte
    // 522.
    std::string answer;
    const char* code;
    // Compared in full, except for invalid_json, where it is only the expected beginning.
    std::string message;
  } cases[] = {
      {"prose", "Here it is: " + answer(valid_blocks()), "invalid_json", kSyntaxError},
      {"fences", "```json\n" + answer(valid_blocks()) + "\n```", "invalid_json", kSyntaxError},
      {"empty", "", "invalid_json", kSyntaxError},
      {"nested 100,000 deep", answer(std::string(100000, '[') + std::string(100000, ']')),
       "invalid_json",
       "Model output was not valid JSON: nesting too deep: more than 512 levels of arrays and "
       "objects at byte 522"},
      {"number", "42", "invalid_shape",
       "Model output has the wrong shape: top level is not an object"},
      {"null", "null", "invalid_shape",
       "Model output has the wrong shape: top level is not an object"},
      {"array", "[]", "invalid_shape", "Model output has the wrong shape: blocks is not an array"},
      {"blocks object", R"({"blocks":{},"dropped":[]})", "invalid_shape",
       "Model output has the wrong shape: blocks is not an array"},
      {"no dropped", R"({"blocks":[)" + valid_blocks() + R"(,{"type":"caption","lineIds":[5]}]})",
       "invalid_shape", "Model output has the wrong shape: dropped is not an array"},
      {"null block", answer(std::string(kHeading) + ",null"), "invalid_shape",
       "Model output has the wrong shape: blocks[1] is not an object"},
      {"array block", answer("[]"), "invalid_shape",
       "Model output has the wrong shape: blocks[0].type is not allowed"},
      {"unknown type", answer(R"({"type":"poem","lineIds":[0]})"), "invalid_shape",
       "Model output has the wrong shape: blocks[0].type is not allowed"},
      {"empty lineIds", answer(R"({"type":"code","lineIds":[]})"), "invalid_shape",
       "Model output has the wrong shape: blocks[0].lineIds must be a non-empty integer array"},
      {"fractional id", answer(R"({"type":"code","lineIds":[1.5]})"), "invalid_shape",
       "Model output has the wrong shape: blocks[0].lineIds must be a non-empty integer array"},
      {"string id", answer(R"({"type":"code","lineIds":["1"]})"), "invalid_shape",
       "Model output has the wrong shape: blocks[0].lineIds must be a non-empty integer array"},
      {"null level", answer(R"({"type":"heading","level":null,"lineIds":[0]})"), "invalid_shape",
       "Model output has the wrong shape: blocks[0].level must be 1, 2 or 3"},
      {"level 4", answer(R"({"type":"heading","level":4,"lineIds":[0]})"), "invalid_shape",
       "Model output has the wrong shape: blocks[0].level must be 1, 2 or 3"},
      {"string ordered", answer(R"({"type":"list","ordered":"yes","lineIds":[0]})"),
       "invalid_shape", "Model output has the wrong shape: blocks[0].ordered must be boolean"},
      {"bad rows", answer(R"({"type":"table","lineIds":[0],"rows":[[0],[1,"x"]]})"),
       "invalid_shape",
       "Model output has the wrong shape: blocks[0].rows must be an array of integer arrays"},
      {"block checks come before dropped checks",
       answer(R"({"type":"heading","level":0,"lineIds":[0]})", "null"), "invalid_shape",
       "Model output has the wrong shape: blocks[0].level must be 1, 2 or 3"},
      {"null dropped", answer(valid_blocks(), std::string(kDropped) + ",null"), "invalid_shape",
       "Model output has the wrong shape: dropped[1] is not an object"},
      {"string lineId", answer(valid_blocks(), R"({"lineId":"5","reason":"x"})"), "invalid_shape",
       "Model output has the wrong shape: dropped[0].lineId must be an integer"},
      {"no reason", answer(valid_blocks(), R"({"lineId":5})"), "invalid_shape",
       "Model output has the wrong shape: dropped[0].reason must be a string"},
      {"unknown id in a block", answer(valid_blocks() + R"(,{"type":"code","lineIds":[9]})"),
       "unknown_line", "block 3 references line 9, which does not exist"},
      {"unknown id dropped",
       answer(valid_blocks(), std::string(kDropped) + R"(,{"lineId":-1,"reason":"x"})"),
       "unknown_line", "dropped references line -1, which does not exist"},
      {"huge id", answer(R"({"type":"code","lineIds":[1e30]})"), "unknown_line",
       "block 0 references line 1e+30, which does not exist"},
      {"id in two blocks", answer(std::string(kHeading) + "," + kHeading), "line_reused",
       "Line 0 is used by both block 0 and block 1"},
      {"id in a block and dropped", answer(valid_blocks(), R"({"lineId":4,"reason":"x"})"),
       "line_reused", "Line 4 is used by both block 2 and dropped"},
      {"table rows reordered",
       answer(valid_blocks(R"({"type":"table","lineIds":[3,4],"rows":[[4,3]]})")), "table_mismatch",
       "Table block 2 rows do not match its lineIds in order"},
      {"table rows short", answer(valid_blocks(R"({"type":"table","lineIds":[3,4],"rows":[[3]]})")),
       "table_mismatch", "Table block 2 rows do not match its lineIds in order"},
      {"table without rows", answer(valid_blocks(R"({"type":"table","lineIds":[3,4]})")),
       "table_mismatch", "Table block 2 has no rows"},
      {"table with empty rows",
       answer(valid_blocks(R"({"type":"table","lineIds":[3,4],"rows":[]})")), "table_mismatch",
       "Table block 2 has no rows"},
      {"a table is checked before later blocks",
       answer(R"({"type":"table","lineIds":[3,4]},{"type":"code","lineIds":[9]})"),
       "table_mismatch", "Table block 0 has no rows"},
      {"lines left out", answer(std::string(kHeading) + R"(,{"type":"list","lineIds":[1]})"),
       "line_unaccounted", "Line 2 was neither used nor dropped"},
      {"unknown id in rows of another type",
       answer(valid_blocks() + R"(,{"type":"code","lineIds":[5],"rows":[[9]]})", ""),
       "unknown_line", "line 9 does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      buildTree(kLines, QString::fromStdString(c.answer));
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const StructureError& e) {
      // An exception of another type is not caught here and fails the test.
      EXPECT_EQ(e.name(), "StructureError");
      EXPECT_EQ(e.code(), c.code);
      if (std::string(c.code) == "invalid_json") {
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // message begins with the expected text.
        EXPECT_EQ(e.message().rfind(c.message, 0), 0u) << e.message();
      } else {
        EXPECT_EQ(e.message(), c.message);
      }
    }
  }
}

TEST(BuildTree, ARepairedWordMustComeFromTwoNeighbouringLines) {
  // "Fri-" + "d-" + "ay" joins to "Friday", which no pair of neighbouring lines makes.
  try {
    // For "Friday", 6 letters long, the pair "Fri-" and "d-" gives 4 - 1 + 2 = 5, and "d-" and
    // "ay" gives 2 - 1 + 2 = 3. Neither length fits, so the word is refused although the joined
    // text contains it.
    buildTree(inputs({"Fri-", "d-", "ay"}),
              R"({"blocks":[{"type":"paragraph","lineIds":[0,1,2]}],"dropped":[]})");
    ADD_FAILURE() << "accepted";
  } catch (const StructureError& e) {
    EXPECT_EQ(e.code(), "word_not_in_ocr");
    EXPECT_EQ(e.message(), "Word \"Friday\" is not in the OCR output");
  }
  // Lists and code are not joined, so their lines need no such check.
  EXPECT_NO_THROW(buildTree(inputs({"Fri-", "d-", "ay"}),
                            R"({"blocks":[{"type":"list","lineIds":[0,1,2]}],"dropped":[]})"));
}

}  // namespace
}  // namespace vantu::structure
