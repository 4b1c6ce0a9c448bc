// The logic of vantu-ocr with made-up observations: box conversion, reading order, JSON text,
// messages and exit status.
#include "tools/ocr/tool.h"

#include <gtest/gtest.h>

namespace vantu_ocr {
namespace {

// Width and confidence are fixed because the reading order looks only at x, y and height.
Line line_at(const std::string& text, double x, double y, double h) {
  return {text, {x, y, 0.1, h}, 0.5};
}

std::vector<std::string> texts(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(line.text);
  return out;
}

// In the last case the rectangle's top is at 0.5 + 0.75 = 1.25 from the bottom, which gives y = 1
// - 1.25 = -0.25; clamping would turn it into 0.
TEST(ToolBox, TurnsTheBottomLeftRectangleIntoATopLeftBoxWithoutClamping) {
  struct Case {
    NormalisedRect rect;
    Box box;
  };
  const Case cases[] = {
      {{0.25, 0.5, 0.5, 0.25}, {0.25, 0.25, 0.5, 0.25}},
      {{0, 0, 1, 1}, {0, 0, 1, 1}},
      // Beyond the edges: the top lies above the image and the right edge past it.
      {{0.75, 0.5, 0.5, 0.75}, {0.75, -0.25, 0.5, 0.75}},
  };
  for (const auto& c : cases) {
    const Box box = to_box(c.rect);
    EXPECT_DOUBLE_EQ(box.x, c.box.x);
    EXPECT_DOUBLE_EQ(box.y, c.box.y);
    EXPECT_DOUBLE_EQ(box.w, c.box.w);
    EXPECT_DOUBLE_EQ(box.h, c.box.h);
  }
}

TEST(ToolReadingOrder, SortsByRowThenByXWithStrictComparisons) {
  struct Case {
    const char* what;
    std::vector<Line> lines;
    std::vector<std::string> expected;
  };
  // A height of 0.1 makes tops less than 0.05 apart one row: 0.28 and 0.3 are compared by x, 0.21
  // and 0.4 by y. The cases at exactly half the height use 0.25 and 0.5, which binary floating
  // point holds exactly, so the strict comparison meets true equality and not a rounding error.
  // They come in both input orders because the first is already sorted and would pass even if
  // nothing moved.
  const Case cases[] = {
      {"rows top to bottom",
       {line_at("c", 0, 0.6, 0.1), line_at("a", 0.5, 0.1, 0.1), line_at("b", 0, 0.3, 0.1)},
       {"a", "b", "c"}},
      {"same row: the right line sits slightly higher but comes second",
       {line_at("right", 0.5, 0.28, 0.1), line_at("left", 0.1, 0.3, 0.1)},
       {"left", "right"}},
      {"the taller line sets the row: 0.04 apart, heights 0.02 and 0.1",
       {line_at("right", 0.5, 0.26, 0.02), line_at("left", 0.1, 0.3, 0.1)},
       {"left", "right"}},
      {"exactly half the larger height apart is another row, ordered by y",
       {line_at("right-above", 0.5, 0.25, 0.5), line_at("left-below", 0.1, 0.5, 0.5)},
       {"right-above", "left-below"}},
      {"exactly half apart the other way round",
       {line_at("left-below", 0.1, 0.5, 0.5), line_at("right-above", 0.5, 0.25, 0.5)},
       {"right-above", "left-below"}},
      {"equal lines keep the recogniser's order",
       {line_at("first", 0.2, 0.2, 0.1), line_at("second", 0.2, 0.2, 0.1),
        line_at("third", 0.2, 0.2, 0.1)},
       {"first", "second", "third"}},
      {"a table: rows by y, cells by x",
       {line_at("r2c2", 0.5, 0.41, 0.1), line_at("r1c2", 0.5, 0.2, 0.1),
        line_at("r2c1", 0.1, 0.4, 0.1), line_at("r1c1", 0.1, 0.21, 0.1)},
       {"r1c1", "r1c2", "r2c1", "r2c2"}},
      {"nothing to sort", {}, {}},
  };
  for (const auto& c : cases) {
    // The cases are const, and the sort works in place.
    std::vector<Line> lines = c.lines;
    sort_reading_order(lines);
    EXPECT_EQ(texts(lines), c.expected) << c.what;
  }
}

TEST(ToolLines, SkipsObservationsWithoutCandidateAndKeepsTheOthers) {
  // The gap is in the middle, so the test also shows that the observation after it is still
  // converted. The blanks around the last text must survive, as nothing trims it.
  const std::vector<Observation> observations = {
      {{0.1, 0.8, 0.5, 0.1}, Candidate{"first", 0.5f}},
      {{0.1, 0.6, 0.5, 0.1}, std::nullopt},
      {{0.1, 0.4, 0.5, 0.1}, Candidate{" spaced ", 0.25f}},
  };
  const std::vector<Line> lines = to_lines(observations);
  // ASSERT, since the indexing below would run past the end of a shorter result.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "first");
  EXPECT_EQ(lines[1].text, " spaced ");
  // The third observation's box: 1 - (0.4 + 0.1).
  EXPECT_DOUBLE_EQ(lines[1].box.y, 0.5);
  EXPECT_EQ(lines[1].confidence, 0.25);
}

TEST(ToolJson, WritesCompactKeyOrderedOutputWithWidenedConfidence) {
  struct Case {
    std::vector<Line> lines;
    std::string expected;
  };
  // 0.3f is not exactly 0.3, and widening it to double brings the difference to light: the digits
  // are the shortest for the double, not for the float. In the last case the tab and the quotes
  // are escaped while the slash, the dash and the other non-ASCII characters stay as they are;
  // whole numbers get no decimal point, and 1e-7 is written with a two-digit exponent.
  const Case cases[] = {
      {{}, R"({"lines":[]})"},
      {{{"Hello", {0.25, 0.5, 0.125, 1}, static_cast<double>(0.3f)}},
       R"({"lines":[{"text":"Hello","box":{"x":0.25,"y":0.5,"w":0.125,"h":1},)"
       R"("confidence":0.30000001192092896}]})"},
      {{{"Grüße – 東京 \"q\"\t/", {-0.1, 0.1, 1.2, 1e-7}, 1}, {"", {0, 0, 0, 0}, 0}},
       R"({"lines":[{"text":"Grüße – 東京 \"q\"\t/","box":{"x":-0.1,"y":0.1,"w":1.2,"h":1e-07},)"
       R"("confidence":1},{"text":"","box":{"x":0,"y":0,"w":0,"h":0},"confidence":0}]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.lines), c.expected);
}

// Stands in for the engine: it answers according to its mode and records what it was asked, so
// that a test can check both the arguments passed on and whether a call took place at all.
class FakeRecogniser : public Recogniser {
 public:
  enum class Mode { Lines, Unreadable, Fails };
  explicit FakeRecogniser(Mode mode) : m_mode(mode) {}
  std::vector<Observation> recognise(const std::string& path,
                                     const std::string& languages) override {
    // Recorded before the throws below, so that a failing call counts too.
    paths.push_back(path);
    // The parameter hides the member of the same name, hence this->.
    this->languages.push_back(languages);
    if (m_mode == Mode::Unreadable) throw ImageUnreadable();
    if (m_mode == Mode::Fails) throw RecognitionFailed("no language data");
    // The origin is at the bottom left, so the box with y 0.1 is the lower one. It comes first on
    // purpose: run has to swap the two.
    return {{{0.5, 0.1, 0.2, 0.1}, Candidate{"lower", 1}},
            {{0.1, 0.8, 0.2, 0.1}, Candidate{"upper", 1}}};
  }
  std::vector<std::string> paths;
  std::vector<std::string> languages;

 private:
  Mode m_mode;
};

TEST(ToolRun, GivesMessagesAndExitStatus) {
  using Mode = FakeRecogniser::Mode;
  struct Case {
    std::vector<std::string> args;
    Mode mode;
    int status;
    std::string err;
  };
  // Spelled out instead of built from kUsage, so that a change to the message shows up here.
  const std::string usage = "usage: vantu-ocr [--languages eng+deu] <image.png>\n";
  // The usage cases cover wrong argument counts and language lists that valid_languages rejects:
  // "deu+" ends in a plus, and "../deu" holds characters no code may have. In the last two the
  // arguments are fine and the recogniser throws; only the general failure gets the "vision
  // failed: " prefix.
  const Case cases[] = {
      {{"vantu-ocr"}, Mode::Lines, 2, usage},
      {{"vantu-ocr", "a.png", "b.png"}, Mode::Lines, 2, usage},
      {{"vantu-ocr", "--languages"}, Mode::Lines, 2, usage},
      {{"vantu-ocr", "--languages", "deu", "a.png", "b.png"}, Mode::Lines, 2, usage},
      {{"vantu-ocr", "--languages", "deu+", "a.png"}, Mode::Lines, 2, usage},
      {{"vantu-ocr", "--languages", "../deu", "a.png"}, Mode::Lines, 2, usage},
      {{"vantu-ocr", "--languages", "", "a.png"}, Mode::Lines, 2, usage},
      {{"vantu-ocr", "a.png"}, Mode::Unreadable, 2, "cannot read image\n"},
      {{"vantu-ocr", "a.png"}, Mode::Fails, 2, "vision failed: no language data\n"},
  };
  for (const auto& c : cases) {
    // A new fake for each case, so that the count of recorded calls starts at zero.
    FakeRecogniser recogniser(c.mode);
    const Outcome outcome = run(c.args, recogniser);
    EXPECT_EQ(outcome.exit_status, c.status);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "");
    // Bad arguments must be turned down before the recogniser is called; the other failures come
    // from exactly one call.
    EXPECT_EQ(recogniser.paths.size(), c.err == usage ? 0u : 1u);
  }
}

TEST(ToolRun, ReadsTheNamedLanguagesOrEnglish) {
  struct Case {
    std::vector<std::string> args;
    std::string path;
    std::string languages;
  };
  // In the last case the option's name stands where the path belongs and is taken as the path,
  // since only the second argument is compared with it.
  const Case cases[] = {
      {{"vantu-ocr", "shot.png"}, "shot.png", "eng"},
      {{"vantu-ocr", "--languages", "deu+eng", "shot.png"}, "shot.png", "deu+eng"},
      {{"vantu-ocr", "--languages", "chi_sim", "--languages"}, "--languages", "chi_sim"},
  };
  for (const auto& c : cases) {
    FakeRecogniser recogniser(FakeRecogniser::Mode::Lines);
    EXPECT_EQ(run(c.args, recogniser).exit_status, 0);
    EXPECT_EQ(recogniser.paths, std::vector<std::string>{c.path});
    EXPECT_EQ(recogniser.languages, std::vector<std::string>{c.languages});
  }
}

TEST(ToolRun, PrintsTheLinesInReadingOrder) {
  FakeRecogniser recogniser(FakeRecogniser::Mode::Lines);
  const Outcome outcome = run({"vantu-ocr", "shot.png"}, recogniser);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(recogniser.paths, std::vector<std::string>{"shot.png"});
  // The upper line's y is 1 - (0.8 + 0.1), which in doubles falls just short of 0.1; the long
  // number shows that the result is printed unrounded. The lower line's y is 1 - (0.1 + 0.1) =
  // 0.8.
  EXPECT_EQ(outcome.out,
            R"({"lines":[{"text":"upper","box":{"x":0.1,"y":0.09999999999999998,"w":0.2,"h":0.1},)"
            R"("confidence":1},{"text":"lower","box":{"x":0.5,"y":0.8,"w":0.2,"h":0.1},)"
            R"("confidence":1}]})");
}

}  // namespace
}  // namespace vantu_ocr
