/*
 * Checks that captured parts and cleaned versions survive the way to JSON text and back, and that
 * bad input is refused with an exact message. The writing and round-trip tests start from records,
 * mostly those of sample_parts; the reading tests start from JSON text put together by small
 * string builders, so that it can hold repeated keys, odd number spellings and wrong shapes.
 * Written texts are compared in full, which makes key order and spacing part of what is checked.
 */
#include "core/structure/tree_json.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

#include "core/base/errors.h"

namespace vantu::structure {
namespace {

// Text and raw are equal here, the case in which the reader lets both share one string.
BlockLine cell(std::int64_t id, const QString& text) {
  return BlockLine{id, text, text, Box{0.25, 0.5, 0.125, 0.03}};
}

// The blocks differ in which optional members they carry: the heading has only a level, the list
// only an ordered flag (false, not absent), the table only rows, and the code block none of them.
std::vector<CapturePart> sample_parts() {
  Block heading{BlockType::Heading, {cell(0, "Title")}, 1, std::nullopt, std::nullopt};
  Block list{BlockType::List,
             {cell(1, QString::fromUtf16(u"\u2022 \u00E9t\u00E9 \U0001F600"))},
             std::nullopt,
             false,
             std::nullopt};
  Block table{BlockType::Table,
              {cell(2, "a"), cell(3, "b")},
              std::nullopt,
              std::nullopt,
              std::vector<std::vector<BlockLine>>{{cell(2, "a")}, {cell(3, "b")}}};
  // The one line whose raw differs from its text, through its indentation. Its four box sides are
  // all different, so exchanged sides would show.
  Block code{BlockType::Code, {BlockLine{4, "x = 1", "  x = 1", Box{0, 1, 2, 3}}}, {}, {}, {}};
  // The counts are plain data, copied and not worked out from the blocks: the second part below
  // has no blocks and still carries a blockCount of 4.
  CaptureMeta screen{12, 5, 4, "2026-12-15T05:50:01.123Z", "linux", "qwen3-4b", "2507", {}};
  CaptureMeta document = screen;
  // Only the second part gets a source, so the sample covers both its presence and its absence.
  document.source =
      json::parse(R"({"kind":"document","format":"pdf","name":"a.pdf","pages":3,"ocrPages":0})");
  return {CapturePart{{heading, list, table, code}, screen}, CapturePart{{}, document}};
}

TEST(TreeJson, WritesFixedKeysAndLeavesAbsentValuesOut) {
  const CapturePart part{{Block{BlockType::Heading, {cell(7, "Hi")}, {}, {}, {}}},
                         CaptureMeta{1, 1, 1, "2026-01-02T03:04:05.006Z", "linux", "m", "v", {}}};
  // The heading was given no level, so the text must have no "level" key, not a null one.
  EXPECT_EQ(tree_json({part}).toStdString(),
            R"([{"blocks":[{"type":"heading","lines":[{"id":7,"text":"Hi","raw":"Hi",)"
            R"("box":{"x":0.25,"y":0.5,"w":0.125,"h":0.03}}]}],"meta":{"wordCount":1,)"
            R"("lineCount":1,"blockCount":1,"capturedAt":"2026-01-02T03:04:05.006Z","os":"linux",)"
            R"("modelId":"m","modelVersion":"v"}}])");
}

// The stored text is written straight out, without building the JSON tree, and is exactly the
// tree's compact text: texts to escape, every kind of block, a document's source.
TEST(TreeJson, TheWrittenTextIsTheTreesCompactText) {
  std::vector<CapturePart> parts = sample_parts();
  // The closing 0 only ends the string for fromUtf16. The lone surrogate 0xD800 has no UTF-8 form
  // of its own, so both writers must convert it alike for the texts to match.
  const char16_t odd[] = {u'a', u'"', u'\\', u'\n', u'\t', 0x01, 0xD800, u'z', 0};
  parts[0].blocks[0].lines[0].text = QString::fromUtf16(odd);
  // The sample has false here; true takes the other branch of the writer.
  parts[0].blocks[1].ordered = true;
  EXPECT_EQ(tree_json(parts).toStdString(), json::dump(to_json(parts)));
  // The second part is the one with a source, which the direct writer inserts through json::dump.
  EXPECT_EQ(to_json_text(parts[1]), json::dump(to_json(parts[1])));
  const CleanedVersion cleaned{{"tone"}, parts, json::parse(R"({"rewritten":1})"), "t"};
  EXPECT_EQ(clean_json(cleaned).toStdString(), json::dump(to_json(cleaned)));
}

TEST(TreeJson, RoundTripKeepsEveryFieldAndEveryAbsence) {
  const auto parts = sample_parts();
  const QString text = tree_json(parts);
  // Holds for the sample because its source contains no null; a source may hold one, and it would
  // then be written.
  EXPECT_FALSE(text.contains("null"));
  const auto back = parse_tree_json(text);
  // Stops the test here on a wrong size, since the checks below index both parts.
  ASSERT_EQ(back.size(), 2u);
  // Equal texts would not reveal a member that the writer itself leaves out, so the records are
  // also looked into below.
  EXPECT_EQ(tree_json(back), text);

  const auto& blocks = back[0].blocks;
  EXPECT_EQ(blocks[0].level, 1);
  EXPECT_FALSE(blocks[0].ordered.has_value());
  EXPECT_FALSE(blocks[0].rows.has_value());
  // An absent flag does not compare equal to false, so this tells "not ordered" from "not given".
  EXPECT_EQ(blocks[1].ordered, false);
  EXPECT_FALSE(blocks[1].level.has_value());
  EXPECT_EQ(blocks[1].lines[0].text, parts[0].blocks[1].lines[0].text);
  ASSERT_TRUE(blocks[2].rows.has_value());
  EXPECT_EQ((*blocks[2].rows)[1][0].text, "b");
  EXPECT_EQ(blocks[3].lines[0].raw, "  x = 1");
  EXPECT_EQ(blocks[3].lines[0].box.h, 3);
  EXPECT_FALSE(back[0].meta.source.has_value());
  ASSERT_TRUE(back[1].meta.source.has_value());
  EXPECT_EQ((*back[1].meta.source)["ocrPages"], 0);
}

TEST(TreeJson, CleanedVersionRoundTrip) {
  const CleanedVersion cleaned{{"secrets", "personal"},
                               sample_parts(),
                               json::parse(R"({"cleaners":["secrets"],"changes":2})"),
                               "2026-12-15T06:00:00.000Z"};
  const QString text = clean_json(cleaned);
  const CleanedVersion back = parse_clean_json(text);
  EXPECT_EQ(back.cleaners, cleaned.cleaners);
  EXPECT_EQ(back.report, cleaned.report);
  EXPECT_EQ(back.at, cleaned.at);
  // The parts are compared through their written text, the other members directly above.
  EXPECT_EQ(clean_json(back), text);
}

// Spelled just as the writer spells a line, so it serves both as input and as expected output. The
// box sides are read as doubles, and a whole one is written without a fraction.
constexpr char kLine[] = R"({"id":0,"text":"a","raw":"a","box":{"x":0,"y":0,"w":0,"h":0}})";
constexpr char kMeta[] =
    R"({"wordCount":0,"lineCount":0,"blockCount":0,"capturedAt":"t","os":"linux",)"
    R"("modelId":"m","modelVersion":"v"})";

// A list of one part holding the given blocks and meta.
std::string tree(const std::string& blocks, const std::string& meta = kMeta) {
  // The blocks are pasted in unchecked, so a test can pass several separated by commas, none at
  // all, or one of the wrong shape.
  return R"([{"blocks":[)" + blocks + R"(],"meta":)" + meta + "}]";
}

// A paragraph of one line, with more members after its lines.
std::string paragraph(const std::string& more = "") {
  // The added members follow the closing bracket of the lines directly, so the text must begin
  // with its own comma.
  return R"({"type":"paragraph","lines":[)" + std::string(kLine) + "]" + more + "}";
}

// kMeta with more members at its end.
std::string meta(const std::string& more) {
  // Cuts off the closing brace, adds the members and closes again; the text must begin with a
  // comma. Added members come last, so a repeated key overrides the one in kMeta: with
  // "wordCount":1e0 the count reads as 1, not 0.
  return std::string(kMeta).substr(0, std::string(kMeta).size() - 1) + more + "}";
}

// Every reader gives the same records: from UTF-8, from UTF-16 and from a parsed JSON value.
TEST(TreeJson, ReadsWhatTheJsonParserAccepts) {
  // The expected text shows what reading settles: a level of 2.0 is written as 2, the unknown key
  // "extra" is gone, an escaped key counts as the plain one, an empty row is kept, and a repeated
  // "pages" in the source keeps its first place with its last value.
  const struct {
    std::string text;
    std::string written;  // tree_json of what was read
  } cases[] = {
      {" [ ]\n", "[]"},
      {tree(paragraph(R"(,"level":2.0,"ordered":true)"), meta(R"(,"wordCount":1e0)")),
       tree(paragraph(R"(,"level":2,"ordered":true)"),
            R"({"wordCount":1,"lineCount":0,"blockCount":0,"capturedAt":"t","os":"linux",)"
            R"("modelId":"m","modelVersion":"v"})")},
      // A key given twice counts with its last value, even after a value of the wrong shape.
      {tree(paragraph(R"(,"type":"code","level":null,"level":3,"extra":[1,{"x":null}])")),
       tree(R"({"type":"code","lines":[)" + std::string(kLine) + R"(],"level":3})")},
      {tree(R"({"\u0074ype":"heading","lines":[],"rows":[[)" + std::string(kLine) + "],[]]}"),
       tree(R"({"type":"heading","lines":[],"rows":[[)" + std::string(kLine) + "],[]]}")},
      {"\xEF\xBB\xBF" + tree(""), tree("")},
      // Integers beyond 64 bits read as the nearest double.
      {tree(R"({"type":"code","lines":[{"id":1,"text":"é","raw":" é",)"
            R"("box":{"x":123456789012345678901234567890,"y":-0,"w":1E2,"h":0.5}}]})"),
       tree(R"({"type":"code","lines":[{"id":1,"text":"é","raw":" é",)"
            R"("box":{"x":1.2345678901234568e+29,"y":0,"w":100,"h":0.5}}]})")},
      {tree("", meta(R"(,"source":{"kind":"pdf","name":"a \"b\".pdf","pages":3,"pages":4,)"
                     R"("ocr":[0.25,-2,true,null,{}]})")),
       tree("", meta(R"(,"source":{"kind":"pdf","name":"a \"b\".pdf","pages":4,)"
                     R"("ocr":[0.25,-2,true,null,{}]})"))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tree_json(parse_tree_json_utf8(c.text)).toStdString(), c.written) << c.text;
    EXPECT_EQ(tree_json(parse_tree_json(QString::fromStdString(c.text))).toStdString(), c.written)
        << c.text;
    // Here json::parse has settled repeated keys and number spellings before the reader sees the
    // value's compact text, and the records must still be the same.
    EXPECT_EQ(tree_json(parts_from_json(json::parse(c.text))).toStdString(), c.written) << c.text;
  }
}

// The message a reader throws for a text, or "accepted".
template <typename Read>
std::string refusal(Read read, const std::string& text) {
  // Only Error is caught: an exception of another type leaves the function and fails the test. The
  // template lets readers with different result types share it.
  try {
    read(text);
  } catch (const Error& e) {
    return e.message();
  }
  return "accepted";
}

TEST(TreeJson, RefusesBadTextAndWrongShapesByName) {
  const std::string line(kLine);
  // Well-formed but too deep. Four levels are already open around this value, so its 509th bracket
  // opens level 513; 142 bytes stand before it, which makes that byte 651. A change to the length
  // of kMeta moves this figure.
  const std::string deep = std::string(1100, '[') + std::string(1100, ']');
  // Some texts are wrong in more than one way, and the message names what is checked first:
  // {"blocks":{}} also lacks its meta, but the blocks are read before it. The id
  // 18446744073709551615 fits an unsigned 64-bit integer only, so it is refused and not wrapped.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal"},
      {"[{",
       "parse error at line 1, column 3: syntax error while parsing object key - unexpected "
       "end of input; expected string literal"},
      {tree("") + " []",
       "parse error at line 1, column 132: syntax error while parsing value - unexpected '['; "
       "expected end of input"},
      {"[\"\xff\"]",
       "parse error at line 1, column 3: syntax error while parsing value - invalid string: "
       "ill-formed UTF-8 byte; last read: '\"\xff'"},
      {tree(R"({"type":"code","lines":[{"id":0,"text":"a","raw":"a",)"
            R"("box":{"x":0,"y":0,"w":1,"h":1e400}}]})"),
       "number overflow parsing '1e400'"},
      {"{}", "parts is not an array"},
      {"[1]", "parts[0] is not an object"},
      {R"([{"blocks":[]}])", "parts[0].meta is missing"},
      {R"([{"blocks":{}}])", "parts[0].blocks is not an array"},
      {tree(R"({"type":"poem","lines":[]})"), "parts[0].blocks[0].type is not a block type"},
      {tree(R"({"type":"paragraph"})"), "parts[0].blocks[0].lines is missing"},
      {tree(R"({"type":"list","lines":[{"id":0}]})"),
       "parts[0].blocks[0].lines[0].text is missing"},
      // Members are checked in a fixed order, whatever the order of keys in the text.
      {tree(R"({"type":"list","lines":[{"raw":1,"text":"a"}]})"),
       "parts[0].blocks[0].lines[0].id is missing"},
      {tree(R"({"type":"list","lines":[{"id":0,"raw":"a","text":1}]})"),
       "parts[0].blocks[0].lines[0].text is not a string"},
      {tree(R"({"type":"list","lines":[{"id":0,"text":"a","raw":"a","box":{"x":0,"y":0,"w":1}}]})"),
       "parts[0].blocks[0].lines[0].box.h is missing"},
      {tree(R"({"type":"list","lines":[{"id":18446744073709551615,"text":"a"}]})"),
       "parts[0].blocks[0].lines[0].id is not an integer"},
      {tree(paragraph(R"(,"level":null)")), "parts[0].blocks[0].level is not an integer"},
      {tree(paragraph(R"(,"level":4)")), "parts[0].blocks[0].level is not 1, 2 or 3"},
      {tree(paragraph(R"(,"ordered":"yes")")), "parts[0].blocks[0].ordered is not a boolean"},
      {tree(R"({"type":"table","lines":[],"rows":[[)" + line + R"(],[{"id":1.5}]]})"),
       "parts[0].blocks[0].rows[1][0].id is not an integer"},
      {R"([{"blocks":[],"meta":{"wordCount":"3"}}])", "parts[0].meta.wordCount is not an integer"},
      {tree("", meta(R"(,"wordCount":1.5)")), "parts[0].meta.wordCount is not an integer"},
      {tree("", meta(R"(,"source":[])")), "parts[0].meta.source is not an object"},
      // Deeper than the stored form ever nests.
      {tree("", meta(R"(,"source":{"a":)" + deep + "}")),
       "nesting too deep: more than 512 levels of arrays and objects at byte 651"},
  };
  for (const auto& c : cases) {
    // Messages are compared whole, so positions count too: tree("") is 130 characters long and a
    // space follows, which puts the unexpected bracket at column 132.
    EXPECT_EQ(refusal(parse_tree_json_utf8, c.text), c.message) << c.text;
  }
}

TEST(TreeJson, RefusesBadCleanedVersionsByName) {
  // Paths start at "cleaned", also inside the parts, which the same code reads as for a plain
  // tree. A null report is accepted, as the last case shows by getting as far as "at"; a report
  // left out is refused. The first text has 46 characters, so its end is reported at column 47.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {R"({"cleaners":[],"parts":[],"report":{},"at":"t")",
       "parse error at line 1, column 47: syntax error while parsing object - unexpected end of "
       "input; expected '}'"},
      {"[]", "cleaned is not an object"},
      {R"({"cleaners":[1],"parts":[],"report":null,"at":"t"})",
       "cleaned.cleaners[0] is not a string"},
      {R"({"cleaners":[],"parts":[1],"report":null,"at":"t"})",
       "cleaned.parts[0] is not an object"},
      {R"({"cleaners":[],"parts":[],"at":"t"})", "cleaned.report is missing"},
      {R"({"cleaners":[],"parts":[],"report":null,"at":1})", "cleaned.at is not a string"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(parse_clean_json_utf8, c.text), c.message) << c.text;
  }
}

}  // namespace
}  // namespace vantu::structure
