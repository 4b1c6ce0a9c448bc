/*
 * Most tests here give recognise a shell script in place of the tool and compare the whole message
 * or the lines that come back. Between them the scripts cover the stages of a call: the start, the
 * exit status, the JSON syntax, the shape of the values, and a good result. Messages are compared
 * to the letter, so a change of wording in the bridge has to be made here too. The thread limit
 * test changes the environment of the test process itself and puts it back at the end.
 */
#include "core/ocr/recognise.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base/errors.h"
#include "core/ocr/recogniser.h"
#include "tests/support/stand_in_tool.h"

namespace vantu::ocr {
namespace {

using ::testing::HasSubstr;
using testing::StandInTool;
using ::testing::StartsWith;

// Returns a marker text when nothing is thrown, so an unexpected success fails the comparison and
// shows why.
std::string failure_of(const QString& tool, const QString& image = "page.png") {
  try {
    recognise(tool, image);
  } catch (const Error& e) {
    return e.message();
  }
  return "(no failure)";
}

// A valid box, so that cases about other keys fail for the reason they name and not for a missing
// box.
constexpr char kBox[] = R"("box":{"x":0,"y":0,"w":1,"h":1})";

TEST(Recognise, TurnsEveryToolFailureIntoItsMessage) {
  struct Case {
    QString script;
    std::string message;
  };
  // A QString, because two string literals can't be joined with a plus around a char array.
  const QString box = kBox;
  // The first four cases end badly and the rest exit normally with unusable output. The second
  // prints a valid result before exit code 1, which shows the status wins, and its message ends
  // after the prefix because nothing was written to standard error. In the fourth, octal 377 is
  // the byte 0xFF, which UTF-8 never contains, so it arrives as the replacement character.
  const Case cases[] = {
      {"echo '  it broke  ' >&2; exit 3", "Text recognition failed: it broke"},
      {"printf '{\"lines\":[]}'; exit 1", "Text recognition failed: "},
      {"echo 'going down' >&2; kill -9 $$", "Text recognition failed: going down"},
      {"printf 'bad \\377 byte\\n' >&2; exit 2", "Text recognition failed: bad \uFFFD byte"},
      {"printf '{\"lines\":[{\"text\":\"a\"}]}'",
       "OCR helper returned unreadable output: missing key \"box\" in lines[0]"},
      {"printf '{\"lines\":[{\"text\":\"a\",\"text\":\"b\"," + box + "}]}'",
       "OCR helper returned unreadable output: duplicate key \"text\""},
      {"printf '{\"lines\":[{\"text\":\"a\",\"box\":{\"x\":\"0\",\"y\":0,\"w\":1,\"h\":1}}]}'",
       "OCR helper returned unreadable output: lines[0].box.x is a string, expected a number"},
      {"printf '{\"lines\":[{\"text\":\"a\"," + box + ",\"confidence\":\"high\"}]}'",
       "OCR helper returned unreadable output: lines[0].confidence is a string, expected a "
       "number or null"},
      {"printf '{\"lines\":[{\"text\":7," + box + "}]}'",
       "OCR helper returned unreadable output: lines[0].text is a number, expected a string"},
      {"printf '{\"lines\":{}}'",
       "OCR helper returned unreadable output: lines is an object, expected an array"},
      {"printf '{\"pages\":[]}'",
       "OCR helper returned unreadable output: missing key \"lines\" in the output"},
      {"printf '[]'",
       "OCR helper returned unreadable output: the output is an array, expected an object"},
  };
  for (const auto& c : cases) {
    const StandInTool tool(c.script);
    EXPECT_EQ(failure_of(tool.path()), c.message) << c.script.toStdString();
  }
}

TEST(Recognise, PassesTheParsersOwnMessageForBrokenJson) {
  // printf turns the \n into a real line break, so the second line is two spaces and then oops:
  // the first bad character stands in column 3.
  const StandInTool tool("printf '{\"lines\":[\\n  oops]}'");
  const std::string message = failure_of(tool.path());
  EXPECT_THAT(message, StartsWith("OCR helper returned unreadable output: "));
  // Only the position is checked, since the rest of the wording is the parser's.
  EXPECT_THAT(message, HasSubstr("line 2, column 3"));
}

TEST(Recognise, ReportsAToolThatCannotStart) {
  const StandInTool not_executable("exit 0");
  // Without the execute permission the file exists but can't be run, which must read differently
  // from a file that isn't there.
  QFile(not_executable.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(failure_of(not_executable.file("absent")),
            "OCR helper failed to start: No such file or directory");
  EXPECT_EQ(failure_of(not_executable.path()), "OCR helper failed to start: Permission denied");
  // Tests run from a directory without vantu-ocr beside them.
  try {
    ToolRecogniser({}).recognise("page.png");
    FAIL() << "recognised without a tool";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "OCR helper failed to start: No such file or directory");
  }
}

TEST(Recognise, GivesTheToolsLinesUnchangedAndInItsOrder) {
  // The tool echoes the path it was given as the text of its first line.
  const StandInTool tool(
      "printf '{\"lines\":[{\"text\":\"%s\",\"box\":{\"x\":0.5,\"y\":0.75,\"w\":0.25,\"h\":0.1},"
      "\"confidence\":0.30000001192092896,\"extra\":{\"deep\":[1]}},"
      "{\"text\":\" Grüße \",\"box\":{\"x\":-0.1,\"y\":0.1,\"w\":1.3,\"h\":0.2,\"angle\":0},"
      "\"confidence\":null},"
      "{\"text\":\"\",\"box\":{\"x\":0,\"y\":0,\"w\":1,\"h\":1}}],\"version\":2}\\n' \"$1\"");
  // The space in the path shows that it reaches the tool as one argument and isn't split by a
  // shell.
  const std::vector<OcrLineOut> lines = recognise(tool.path(), "/tmp/a page.png");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "/tmp/a page.png");
  EXPECT_EQ(lines[0].box.x, 0.5);
  EXPECT_EQ(lines[0].box.y, 0.75);
  EXPECT_EQ(lines[0].box.w, 0.25);
  EXPECT_EQ(lines[0].box.h, 0.1);
  // The printed number is the single-precision 0.3 written out as a double. Comparing with 0.3f,
  // not 0.3, proves that the digits come through without rounding.
  EXPECT_EQ(lines[0].confidence, std::optional<double>(0.3f));
  EXPECT_EQ(lines[1].text, " Grüße ");
  // This box starts left of the image and is wider than it; neither value may be clamped to the
  // range 0 to 1.
  EXPECT_EQ(lines[1].box.x, -0.1);
  EXPECT_EQ(lines[1].box.w, 1.3);
  EXPECT_EQ(lines[1].confidence, std::nullopt);
  EXPECT_EQ(lines[2].text, "");
  EXPECT_EQ(lines[2].confidence, std::nullopt);

  const StandInTool empty("printf '{\"lines\":[]}'");
  // A page without any text is a success with no lines, not an error.
  EXPECT_TRUE(recognise(empty.path(), "blank.png").empty());
}

TEST(Recognise, RunsTheToolOnOneThreadUnlessTheUserChoseALimit) {
  // The tool reports the thread limit it was given as its only line.
  const StandInTool tool(
      "printf '{\"lines\":[{\"text\":\"%s\",\"box\":{\"x\":0,\"y\":0,\"w\":1,\"h\":1}}]}' "
      "\"${OMP_THREAD_LIMIT-unset}\"");
  // The caller's own limit is remembered, with unset kept apart from set but empty, so that the
  // tests that follow find the environment as it was.
  const std::optional<QByteArray> old = qEnvironmentVariableIsSet("OMP_THREAD_LIMIT")
                                            ? std::optional(qgetenv("OMP_THREAD_LIMIT"))
                                            : std::nullopt;
  // With the variable unset here, the 1 can only have been added for the tool; a script that
  // received no limit would print "unset".
  qunsetenv("OMP_THREAD_LIMIT");
  EXPECT_EQ(recognise(tool.path(), "page.png").at(0).text, "1");
  // The environment is read anew on each call, so this change takes effect at once and 2 must
  // reach the tool in place of 1.
  qputenv("OMP_THREAD_LIMIT", "2");
  EXPECT_EQ(recognise(tool.path(), "page.png").at(0).text, "2");
  if (old) {
    qputenv("OMP_THREAD_LIMIT", *old);
  } else {
    qunsetenv("OMP_THREAD_LIMIT");
  }
}

}  // namespace
}  // namespace vantu::ocr
