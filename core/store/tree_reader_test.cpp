/*
 * Holds the fast reader to the block tree's own reader: each text goes through both, and the
 * results must be equal as strings. No expected records are written down, so the tests follow the
 * block tree reader when its rules or messages change. The small builders below nest a line in a
 * block and blocks in a tree, so that a case spells out only what is special about it.
 */
#include "core/store/tree_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/errors.h"
#include "core/structure/tree_json.h"

namespace vantu::store {
namespace {

// What the block tree's own reader makes of a text: its records as JSON, or its error message.
template <typename Read, typename Canonical>
void expect_same_as_canonical(const std::string& text, Read read, Canonical canonical) {
  std::string expected;
  try {
    expected = structure::to_json(canonical(QString::fromStdString(text))).dump();
  } catch (const Error& e) {
    // The prefix keeps a refusal from looking like a record, so a text that only one reader
    // accepts always fails the comparison.
    expected = "error: " + e.message();
  }
  std::string actual;
  try {
    actual = structure::to_json(read(text)).dump();
  } catch (const Error& e) {
    actual = "error: " + e.message();
  }
  EXPECT_EQ(actual, expected) << text;
}

// raw has two leading blanks that text lacks, so the reader has to convert both strings and cannot
// share one.
constexpr char kLine[] =
    R"({"id":0,"text":"Total","raw":"  Total","box":{"x":0.1,"y":0.2,"w":0.3,"h":0.04}})";
constexpr char kMeta[] =
    R"({"wordCount":1,"lineCount":1,"blockCount":1,"capturedAt":"2026-02-01T10:00:00.000Z",)"
    R"("os":"linux","modelId":"m","modelVersion":"1"})";

std::string tree(const std::string& blocks, const std::string& meta = kMeta) {
  return R"([{"blocks":[)" + blocks + R"(],"meta":)" + meta + "}]";
}

// extra goes after type and lines and has to bring its own leading comma. A "type" inside it
// therefore repeats the key.
std::string block(const std::string& extra) {
  return R"({"type":"paragraph","lines":[)" + std::string(kLine) + "]" + extra + "}";
}

TEST(TreeReader, ReadsExactlyWhatTheBlockTreeReaderReads) {
  // Cuts off the closing brace of kMeta so that a source can be added as one more field.
  const std::string source_meta =
      std::string(kMeta).substr(0, std::string(kMeta).size() - 1) +
      R"(,"source":{"kind":"pdf","format":"pdf","name":"a \"b\".pdf","pages":3,"ocrPages":0.5}})";
  const std::string texts[] = {
      "[]",
      tree(block("")),
      tree(block(R"(,"level":2,"ordered":true)")),
      tree(block(R"(,"level":2.0)")),  // integral number as an integer
      tree(block(R"(,"rows":[[)" + std::string(kLine) + "," + kLine + "],[]]")),
      tree(block(R"(,"type":"code","extra":[1,{"x":null}])")),  // repeated key: the last wins
      tree(R"({"\u0074ype":"heading","lines":[],"level":1})"),  // escaped key
      tree(block(""), source_meta),
      tree(block(""), R"({"wordCount":1e0,"lineCount":1,"blockCount":1,"capturedAt":"t","os":"é",)"
                      R"("modelId":"m","modelVersion":"1","wordCount":7})"),
      // Texts the block tree reader refuses: every message must come through unchanged.
      "",
      "[{",
      "{}",
      tree(block(R"(,"level":4)")),
      tree(block(R"(,"level":null)")),
      tree(block(R"(,"ordered":"yes")")),
      tree(R"({"type":"poem","lines":[]})"),
      tree(R"({"type":"paragraph"})"),
      tree(block(""), R"({"wordCount":1.5,"lineCount":1,"blockCount":1,"capturedAt":"t",)"
                      R"("os":"linux","modelId":"m","modelVersion":"1"})"),
      tree(block(""),
           R"({"wordCount":1,"lineCount":1,"blockCount":1,"capturedAt":"t","os":"linux",)"
           R"("modelId":"m","modelVersion":"1","source":[]})"),
      tree(
          R"({"type":"paragraph","lines":[{"id":0,"text":"a","raw":"a","box":{"x":0,"y":0,"w":1}}]})"),
      tree(R"({"type":"paragraph","lines":[{"id":18446744073709551615,"text":"a","raw":"a",)"
           R"("box":{"x":0,"y":0,"w":1,"h":1e400}}]})"),
      "[1]",
      "[{\"blocks\":[],\"meta\":" + std::string(kMeta) + "}] trailing",
      "[\"\xff\"]",
  };
  for (const std::string& text : texts) {
    expect_same_as_canonical(text, read_tree_json, structure::parse_tree_json);
  }
}

TEST(TreeReader, ReadsCleanedVersionsAsTheBlockTreeReaderDoes) {
  // The first two are complete, one of them with a null report. The others have a number as a
  // cleaner, no report key, and no closing brace.
  const std::string texts[] = {
      R"({"cleaners":["secrets","tone"],"parts":)" + tree(block("")) +
          R"(,"report":{"secrets":{"found":2},"notes":["a",1.25,null]},"at":"2026-02-01T10:00:00.000Z"})",
      R"({"cleaners":[],"parts":[],"report":null,"at":"t"})",
      R"({"cleaners":[1],"parts":[],"report":null,"at":"t"})",
      R"({"cleaners":[],"parts":[],"at":"t"})",
      R"({"cleaners":[],"parts":[],"report":{},"at":"t")",
  };
  for (const std::string& text : texts) {
    expect_same_as_canonical(text, read_clean_json, structure::parse_clean_json);
  }
}

}  // namespace
}  // namespace vantu::store
