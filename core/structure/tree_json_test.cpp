#include "core/structure/tree_json.h"

#include <gtest/gtest.h>

#include "core/structure/qstring_printer.h"

#include "core/base/errors.h"

namespace vantu::structure {
namespace {

BlockLine cell(std::int64_t id, const QString& text) {
  return BlockLine{id, text, text, Box{0.25, 0.5, 0.125, 0.03}};
}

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
  Block code{BlockType::Code, {BlockLine{4, "x = 1", "  x = 1", Box{0, 1, 2, 3}}}, {}, {}, {}};
  CaptureMeta screen{12, 5, 4, "2026-12-15T05:50:01.123Z", "linux", "qwen3-4b", "2507", {}};
  CaptureMeta document = screen;
  document.source =
      json::parse(R"({"kind":"document","format":"pdf","name":"a.pdf","pages":3,"ocrPages":0})");
  return {CapturePart{{heading, list, table, code}, screen}, CapturePart{{}, document}};
}

TEST(TreeJson, WritesFixedKeysAndLeavesAbsentValuesOut) {
  const CapturePart part{{Block{BlockType::Heading, {cell(7, "Hi")}, {}, {}, {}}},
                         CaptureMeta{1, 1, 1, "2026-01-02T03:04:05.006Z", "linux", "m", "v", {}}};
  EXPECT_EQ(tree_json({part}).toStdString(),
            R"([{"blocks":[{"type":"heading","lines":[{"id":7,"text":"Hi","raw":"Hi",)"
            R"("box":{"x":0.25,"y":0.5,"w":0.125,"h":0.03}}]}],"meta":{"wordCount":1,)"
            R"("lineCount":1,"blockCount":1,"capturedAt":"2026-01-02T03:04:05.006Z","os":"linux",)"
            R"("modelId":"m","modelVersion":"v"}}])");
}

TEST(TreeJson, RoundTripKeepsEveryFieldAndEveryAbsence) {
  const auto parts = sample_parts();
  const QString text = tree_json(parts);
  EXPECT_FALSE(text.contains("null"));
  const auto back = parse_tree_json(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(tree_json(back), text);

  const auto& blocks = back[0].blocks;
  EXPECT_EQ(blocks[0].level, 1);
  EXPECT_FALSE(blocks[0].ordered.has_value());
  EXPECT_FALSE(blocks[0].rows.has_value());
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
  EXPECT_EQ(clean_json(back), text);
}

TEST(TreeJson, RefusesBadTextAndWrongShapesByName) {
  const std::string meta =
      R"("meta":{"wordCount":0,"lineCount":0,"blockCount":0,"capturedAt":"t","os":"linux",)"
      R"("modelId":"m","modelVersion":"v"})";
  const std::string line = R"({"id":0,"text":"a","raw":"a","box":{"x":0,"y":0,"w":0,"h":0}})";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"{}", "parts is not an array"},
      {"[1]", "parts[0] is not an object"},
      {R"([{"blocks":[]}])", "parts[0].meta is missing"},
      {R"([{"blocks":[{"type":"poem","lines":[]}],)" + meta + "}]",
       "parts[0].blocks[0].type is not a block type"},
      {R"([{"blocks":[{"type":"list","lines":[{"id":0}]}],)" + meta + "}]",
       "parts[0].blocks[0].lines[0].text is missing"},
      {R"([{"blocks":[{"type":"list","lines":[)" + line + R"(],"level":null}],)" + meta + "}]",
       "parts[0].blocks[0].level is not an integer"},
      {R"([{"blocks":[{"type":"list","lines":[],"level":4}],)" + meta + "}]",
       "parts[0].blocks[0].level is not 1, 2 or 3"},
      {R"([{"blocks":[{"type":"table","lines":[],"rows":[[)" + line + R"(],[{"id":1.5}]]}],)" +
           meta + "}]",
       "parts[0].blocks[0].rows[1][0].id is not an integer"},
      {R"([{"blocks":[],"meta":{"wordCount":"3"}}])", "parts[0].meta.wordCount is not an integer"},
  };
  for (const auto& c : cases) {
    try {
      parse_tree_json(QString::fromStdString(c.text));
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message) << c.text;
    }
  }
  try {
    parse_tree_json("[{");
    ADD_FAILURE() << "accepted broken JSON";
  } catch (const Error& e) {
    EXPECT_NE(e.message().find("syntax error"), std::string::npos) << e.message();
    EXPECT_NE(e.message().find("column"), std::string::npos) << e.message();
  }
}

}  // namespace
}  // namespace vantu::structure
