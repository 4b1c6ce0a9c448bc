#include "core/documents/document_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/documents/block_builder.h"
#include "core/documents/document_error.h"
#include "core/documents/plain_text_reader.h"
#include "core/llm/manifest.h"
#include "core/llm/run_llama.h"
#include "core/structure/structure_errors.h"
#include "core/structure/text_utils.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/fake_model.h"
#include "tests/support/fake_recogniser.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/standin_runner.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::documents {
namespace {

using structure::Block;
using structure::BlockType;
using structure::InputLine;
using ::testing::ElementsAre;

// The id is 0 for each line, so different ids in a result must come from the code under test.
InputLine line(double y, double h = 0.02, const QString& text = "text") {
  return {0, text, {0.05, y, 0.5, h}, std::nullopt};
}

// Plain text of `paragraphs` paragraphs of `lines` lines each, blank lines between them.
QString paragraphs_text(int paragraphs, int lines) {
  QString text;
  for (int p = 0; p < paragraphs; ++p) {
    for (int l = 0; l < lines; ++l) text += QString("paragraph %1 line %2\n").arg(p).arg(l);
    text += "\n";
  }
  return text;
}

ReadDocument document_of(DocumentPages pages, DocumentKind kind = DocumentKind::Txt) {
  return {kind, "doc", std::move(pages), 0};
}

// 40 paragraphs of 5 lines give 200 lines. The widest gaps follow every fifth line, and the latest
// of equals wins, so the first cut is at 80, the next at 160, and the last 40 lines fit whole.
TEST(PlanChunks, TwoHundredLinesBecomeThreeChunksCutAtParagraphGaps) {
  const auto items = planChunks(document_of(readPlainText(paragraphs_text(40, 5))));
  ASSERT_EQ(items.size(), 3u);
  std::vector<std::size_t> sizes;
  for (const auto& item : items) {
    sizes.push_back(item.lines.size());
    EXPECT_EQ(item.label, "Document");
    EXPECT_TRUE(item.lines.front().text.endsWith("line 0"))
        << item.lines.front().text.toStdString();
    EXPECT_EQ(item.lines.front().id, 0);
    EXPECT_DOUBLE_EQ(item.lines.front().box.y, 0);
  }
  EXPECT_THAT(sizes, ElementsAre(80, 80, 40));
}

// Page 2 has no segments and adds nothing. Page 1 has blocks, so its line is flushed at the page's
// end, while the lines of pages 3 and 4 gather into one window.
TEST(PlanChunks, BlocksPassThroughAndLinesSpanningPagesNameBothPages) {
  BlockBuilder builder;
  DocumentPages pages(4);
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i].label = QString("Page %1").arg(i + 1);
  pages[0].segments.push_back(blocks_segment({builder.block(BlockType::Heading, {"Title"}, 1)}));
  pages[0].segments.push_back(lines_segment({line(0.1)}, "text"));
  pages[2].segments.push_back(lines_segment({line(0.1), line(0.2)}, "text"));
  pages[3].segments.push_back(lines_segment({line(0.5)}, "ocr"));
  const ReadDocument document = document_of(pages, DocumentKind::Pdf);
  const auto items = planChunks(document);
  ASSERT_EQ(items.size(), 3u);
  ASSERT_NE(items[0].blocks, nullptr);
  // Compares addresses: the item must point at the document's own blocks, which is why the
  // document is kept in a variable here.
  EXPECT_EQ(items[0].blocks, &document.pages[0].segments[0].blocks);
  EXPECT_EQ(items[1].label, "Page 1");  // flushed after the page that had blocks
  EXPECT_EQ(items[2].label, "Page 3 to Page 4");
  EXPECT_EQ(items[2].lines.size(), 3u);
}

TEST(StackPages, GroupsFollowEachOtherOneAndAHalfLineHeightsApart) {
  // The empty middle group is skipped and adds no gap. The last group carries page 2, so `page`
  // must come from the group and not from its position in the result.
  const auto stacked = stackPages(
      {{{line(0.5, 0.02), line(0.6, 0.02)}, 0}, {}, {{line(0.1, 0.04), line(0.3, 0.04)}, 2}});
  ASSERT_EQ(stacked.size(), 4u);
  EXPECT_EQ(stacked[3].line.id, 3);
  EXPECT_EQ(stacked[3].page, 2u);
  EXPECT_DOUBLE_EQ(stacked[0].line.box.y, 0.5);
  // The second group's top goes 1.5 x 0.04 below the first group's bottom (0.62).
  EXPECT_DOUBLE_EQ(stacked[2].line.box.y, 0.62 + 0.06);
  EXPECT_DOUBLE_EQ(stacked[3].line.box.y, 0.62 + 0.06 + 0.2);
}

TEST(RenormaliseWindow, SpreadsOverTheUnitAndScalesHeightsToTheMedian) {
  // The window runs from 10 to 14 + 1, an extent of 5, so a top of 12 becomes 2 / 5 = 0.4. The
  // median height is 1, so the line of height 2 becomes 0.05.
  const auto lines = renormaliseWindow({line(10, 1), line(12, 2), line(14, 1)});
  EXPECT_DOUBLE_EQ(lines[0].box.y, 0);
  EXPECT_DOUBLE_EQ(lines[1].box.y, 0.4);
  EXPECT_DOUBLE_EQ(lines[2].box.y, 0.8);
  EXPECT_DOUBLE_EQ(lines[1].box.h, 0.05);
  EXPECT_DOUBLE_EQ(lines[2].box.h, 0.025);
  EXPECT_EQ(lines[2].id, 2);
  EXPECT_DOUBLE_EQ(lines[2].box.x, 0.05);
}

TEST(FindSplitPoint, LargestGapInTheMiddleHalf) {
  std::vector<InputLine> lines;
  // Steps of 0.25 and heights of 0.125 are exact in binary, so the gaps are truly equal. With 8
  // lines the candidates are 2 to 6.
  for (int i = 0; i < 8; ++i) lines.push_back(line(i * 0.25, 0.125));
  EXPECT_EQ(findSplitPoint(lines), 2u);  // equal gaps: the first candidate
  for (int i = 6; i < 8; ++i) lines[i].box.y += 0.25;
  EXPECT_EQ(findSplitPoint(lines), 6u);
  for (int i = 1; i < 8; ++i) lines[i].box.y += 1;  // before the first quarter: not a candidate
  EXPECT_EQ(findSplitPoint(lines), 6u);
  // A single line has no gap to measure, so the result falls back to n / 2, which is 0.
  EXPECT_EQ(findSplitPoint({line(0)}), 0u);
}

Block block_of(BlockType type, const QStringList& texts, std::optional<bool> ordered = {}) {
  BlockBuilder builder;
  return builder.block(type, texts, std::nullopt, ordered);
}

TEST(MergeAcross, JoinsBlocksCutByABoundary) {
  struct Case {
    const char* name;
    Block last;
    Block first;
    // Lines expected in the merged block, or nothing when the two blocks must stay apart.
    std::optional<int> merged_lines;
  };
  const Case cases[] = {
      {"paragraph_continues", block_of(BlockType::Paragraph, {"The cut falls"}),
       block_of(BlockType::Paragraph, {"in the middle."}), 2},
      {"paragraph_continues_with_a_number", block_of(BlockType::Paragraph, {"We sold"}),
       block_of(BlockType::Paragraph, {"120 units."}), 2},
      {"sentence_ended", block_of(BlockType::Paragraph, {"Done."}),
       block_of(BlockType::Paragraph, {"next one"}), std::nullopt},
      {"closing_quote_ends", block_of(BlockType::Paragraph, {QString::fromUtf8("He said “stop”")}),
       block_of(BlockType::Paragraph, {"then left"}), std::nullopt},
      {"capital_starts_anew", block_of(BlockType::Paragraph, {"No end"}),
       block_of(BlockType::Paragraph, {"New start"}), std::nullopt},
      {"lists_alike", block_of(BlockType::List, {"a"}, true),
       block_of(BlockType::List, {"b"}, true), 2},
      {"lists_unlike", block_of(BlockType::List, {"a"}, true), block_of(BlockType::List, {"b"}),
       std::nullopt},
      {"code", block_of(BlockType::Code, {"x"}), block_of(BlockType::Code, {"y"}), 2},
      {"heading_never", block_of(BlockType::Heading, {"a"}), block_of(BlockType::Heading, {"b"}),
       std::nullopt},
  };
  // Checks that a merge happened before counting its lines, so a case that wrongly stays apart is
  // reported by name and the others still run.
  for (const auto& c : cases) {
    const auto merged = mergeAcross(c.last, c.first);
    EXPECT_EQ(merged.has_value(), c.merged_lines.has_value()) << c.name;
    if (merged && c.merged_lines) {
      EXPECT_EQ(int(merged->lines.size()), *c.merged_lines) << c.name;
    }
  }
}

TEST(MergeAcross, TableWithRepeatedHeaderBecomesOneTable) {
  BlockBuilder builder;
  const Block first = builder.table({{"Name", "Qty"}, {"Apples", "3"}});
  const Block continued = builder.table({{"Name", "Qty"}, {"Pears", "5"}});
  const auto merged = mergeAcross(first, continued);
  ASSERT_TRUE(merged.has_value());
  EXPECT_EQ(structure::tableCells(*merged),
            (structure::TextRows{{"Name", "Qty"}, {"Apples", "3"}, {"Pears", "5"}}));
  // Three rows of two cells: `lines` must be rebuilt without the four texts of the two headers
  // being counted twice.
  EXPECT_EQ(merged->lines.size(), 6u);
  // Three columns against two is taken as a different table. In the next check the first row isn't
  // the header again, so it is kept: 2 + 1 rows.
  EXPECT_FALSE(mergeAcross(first, builder.table({{"a", "b", "c"}})).has_value());
  EXPECT_EQ(mergeAcross(first, builder.table({{"Pears", "5"}}))->rows->size(), 3u);
}

TEST(JoinWrappedItems, JoinsAnItemThatWrappedOntoTheNextLine) {
  Block list;
  list.type = BlockType::List;
  const auto item = [](const QString& text, double y, double w) {
    return structure::BlockLine{0, text, text, {0.1, y, w, 0.02}};
  };
  // The list spans 0.1 to 0.9, so a line must end at 0.78 or beyond. The first item ends at 0.9,
  // has over 30 characters and is followed by a lower-case word, so it joins. The fourth line ends
  // at 0.89, but the next starts with a dash and stays its own item.
  list.lines = {item("- A long first item that runs to the right edge", 0.1, 0.8),
                item("and wraps here", 0.13, 0.2), item("- Short item.", 0.16, 0.2),
                item("- Another long item that reaches the edge, too", 0.19, 0.79),
                item("- not a wrap when it begins a new item? it begins lower", 0.22, 0.8)};
  const Block joined = joinWrappedItems(list);
  ASSERT_EQ(joined.lines.size(), 4u);
  EXPECT_EQ(joined.lines[0].text, "- A long first item that runs to the right edge and wraps here");
  // The joined box runs from the first line's top, 0.1, to the second line's bottom, 0.15, and
  // keeps the wider line's width.
  EXPECT_DOUBLE_EQ(joined.lines[0].box.h, 0.13 + 0.02 - 0.1);
  EXPECT_DOUBLE_EQ(joined.lines[0].box.w, 0.8);
  EXPECT_EQ(joined.lines[2].text, "- Another long item that reaches the edge, too");
}

// Structuring through the runner stand-in and the app's own runner, as the app runs it.
class DocumentFlow : public ::testing::Test {
 protected:
  void SetUp() override { vantu::testing::install_fake_model(); }

  static llm::ModelRunner& run() { return llm::model_runner(); }
  StructureOptions options() const {
    StructureOptions options;
    options.os = "linux";
    options.model = {llm::ModelState::Ready, "model-id", "1.0", 0, std::nullopt};
    options.now = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // The callback captures the fixture, so these options must not be used after the test ends.
    // Calls that carry a model stage are kept apart, which leaves `progress` with the plain counts
    // alone.
    options.onProgress = [this](const ReadingProgress& p) {
      if (p.stage) {
        stages.push_back(std::to_string(p.done) + " " + llm::stage_name(*p.stage));
      } else {
        progress.push_back({p.done, p.total});
      }
    };
    return options;
  }

  // Members are built in the order declared and before SetUp runs, so the sandbox is in place when
  // the runner and the fake model are set up.
  vantu::testing::XdgSandbox sandbox;
  vantu::testing::StandinRunner runner;
  // Mutable because options() is const, so its callback sees the fixture as const and could not
  // add to the list otherwise.
  mutable std::vector<std::pair<int, int>> progress;
  // Each part's model stages, as "<parts done> <stage>".
  mutable std::vector<std::string> stages;
};

// Each step prints text that isn't JSON, which makes one attempt fail.
json::Json failing_steps(int count) {
  json::Json steps = json::Json::array();
  for (int i = 0; i < count; ++i) steps.push_back({{"stdout", "not an answer"}});
  return steps;
}

TEST_F(DocumentFlow, AFailingChunkIsHalvedAndItsHalvesJoined) {
  // Four failures use up both request settings at two attempts each. The 20 lines are enough to
  // halve, and each half then takes one of the two good answers.
  json::Json steps = failing_steps(4);
  steps.push_back({{"heuristic", true}});
  steps.push_back({{"heuristic", true}});
  runner.set_script(steps);
  const auto pages = readPlainText(paragraphs_text(4, 5));
  const auto blocks = structureChunk(planChunks(document_of(pages)).at(0).lines, run(),
                                     {QDateTime::currentDateTimeUtc(), "linux", "m", "1"}, {});
  QStringList texts;
  for (const auto& block : blocks) texts << structure::blockText(block);
  // Each of the 20 lines holds the word once, so the count shows that no line was lost or doubled
  // at the split.
  EXPECT_EQ(texts.join(' ').count("paragraph"), 20);
}

// The message names the part and the reason, which is all the documents window shows.
TEST_F(DocumentFlow, APieceTooSmallToHalveFailsTheDocumentNamingItsPagesAndTheReason) {
  // The second case makes the runner itself fail. Its message ends in a line break, which must not
  // show up inside the final sentence.
  json::Json runner_fails = json::Json::array();
  for (int i = 0; i < 4; ++i) runner_fails.push_back({{"stderr", "out of memory\n"}, {"exit", 1}});
  const struct {
    json::Json steps;
    std::string reason;
  } cases[] = {
      {failing_steps(4),
       "Model output was not valid JSON: parse error at line 1, column 2: syntax error while "
       "parsing value - invalid literal; last read: 'no'."},
      {runner_fails, "The model runtime stopped: out of memory."},
  };
  for (const auto& c : cases) {
    runner.set_script(c.steps);
    // 11 lines is one below kMinHalvedChunk, so after four failed attempts the piece is not halved
    // and its error ends the document.
    DocumentPages pages = readPlainText(paragraphs_text(1, 11));
    // The page label is left out of the message for a document of one page, so an empty second
    // page is added to make it appear.
    pages.push_back({"Page 2", {}});
    pages[0].label = "Page 1";
    try {
      structureDocument(document_of(pages, DocumentKind::Pdf), run(), options());
      ADD_FAILURE() << c.reason;
    } catch (const DocumentError& e) {
      EXPECT_EQ(e.code(), "structure_failed");
      EXPECT_EQ(e.message(), "Couldn't structure part of this document (Page 1). " + c.reason +
                                 " Nothing was copied.");
      EXPECT_NE(e.cause(), nullptr);
    }
  }
}

TEST_F(DocumentFlow, AWordDocumentMakesNoModelRequest) {
  runner.set_script(json::Json::array());  // any run would fail: the script has no step
  const ReadDocument document = readDocument("pandoc.docx", testing::fixture("pandoc.docx"));
  const structure::CapturePart part = structureDocument(document, run(), options());
  // All of the document's items are blocks, so the total is 0 and the report made before the loop
  // is the only one.
  EXPECT_THAT(progress, ElementsAre(std::pair(0, 0)));
  EXPECT_THAT(stages, ElementsAre());
  EXPECT_EQ(part.blocks.front().type, BlockType::Heading);
  EXPECT_EQ(json::dump(*part.meta.source),
            R"({"kind":"document","format":"docx","name":"pandoc.docx","pages":1,"ocrPages":0})");
  EXPECT_EQ(part.meta.modelId, "model-id");
  EXPECT_EQ(part.meta.capturedAt, "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(part.meta.blockCount, std::int64_t(part.blocks.size()));
  // Ids must run on from block to block, table cells included, with no restart and no gap.
  std::int64_t expected_id = 0;
  for (const auto& block : part.blocks) {
    for (const auto& line : block.lines) EXPECT_EQ(line.id, expected_id++);
  }
}

TEST_F(DocumentFlow, LinesAndBlocksStructuredInOrderWithProgress) {
  // The two headings come as blocks and the body text as lines, so the items alternate: block,
  // chunk, block, chunk. Two chunks give a total of 2.
  const ReadDocument document =
      readDocument("letter.rtf",
                   "{\\rtf1\\pard\\outlinelevel0 Title\\par\\pard Body one.\\par\\pard Body two."
                   "\\par\\pard\\outlinelevel1 Next\\par\\pard More text.\\par}");
  const structure::CapturePart part = structureDocument(document, run(), options());
  QStringList texts;
  for (const auto& block : part.blocks) texts << structure::blockText(block);
  EXPECT_EQ(texts.join(" / "), "Title / Body one. / Body two. / Next / More text.");
  // One report comes before any work and one after each chunk; the headings don't count.
  EXPECT_THAT(progress, ElementsAre(std::pair(0, 2), std::pair(1, 2), std::pair(2, 2)));
  // The one-shot runner tells when each part's answer begins.
  EXPECT_THAT(stages,
              ElementsAre("0 loading-model", "0 laying-out", "1 loading-model", "1 laying-out"));
}

TEST_F(DocumentFlow, StopBeforeAChunkRaisesStopped) {
  std::stop_source stop;
  // The stop is requested before the call, so the check ahead of the first chunk throws and no
  // model run begins. The error must arrive as StoppedError and not wrapped as "structure_failed".
  stop.request_stop();
  StructureOptions stopped = options();
  stopped.signal = stop.get_token();
  try {
    structureDocument(document_of(readPlainText("Some text")), run(), stopped);
    FAIL();
  } catch (const StoppedError& e) {
    EXPECT_EQ(e.code(), "stopped");
    EXPECT_EQ(e.message(), "Stopped. Nothing was copied.");
  }
}

TEST_F(DocumentFlow, ReadDocumentFileRunsTheWholeFlow) {
  std::vector<ReadingProgress::Phase> phases;
  // Built by hand and not by options(), so `now` stays unset and the current time is used.
  StructureOptions options;
  options.os = "linux";
  options.model = llm::model_status();
  options.onProgress = [&](const ReadingProgress& p) { phases.push_back(p.phase); };
  vantu::testing::FakeRecogniser recogniser;
  const structure::CapturePart part =
      readDocumentFile("notes.txt", testing::fixture("utf8.txt"), run(), recogniser, options);
  EXPECT_FALSE(part.blocks.empty());
  EXPECT_EQ((*part.meta.source)["format"], "txt");
  // The same callback serves reading and structuring. The last call is the one made after the
  // final chunk, so it must carry the structuring phase.
  EXPECT_EQ(phases.back(), ReadingProgress::Phase::Structuring);
  EXPECT_THAT(structure::blockText(part.blocks.front()).toStdString(),
              ::testing::HasSubstr("Café menu"));
}

}  // namespace
}  // namespace vantu::documents
