// The runner stand-in keeps the runner's command-line contract and answers sensibly, so tests of
// the code that drives it can trust what it does.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/base/json.h"
#include "core/base/process.h"
#include "tests/support/standin_runner.h"
#include "tests/support/test_files.h"

namespace vantu::testing {
namespace {

using json::Json;
using namespace std::chrono_literals;

const QString kStandin = VANTU_BIN_DIR "/llama-standin";

// Each test gets its own fixture object, and so its own directory with a model, a schema and, once
// run is called, a prompt.
class LlamaStandin : public ::testing::Test {
 protected:
  void SetUp() override {
    write("model.gguf", "GGUF");
    // A schema without a lineIds enumeration lets the answer use every listed id.
    write("schema.json", "{}");
  }

  void write(const QString& name, const QByteArray& content) {
    vantu::testing::write_test_file(path(name), content);
  }
  QString path(const QString& name) const { return m_dir.filePath(name); }

  // Runs the stand-in with the fixed leading arguments and `extra` after them.
  ProcessResult run(const QString& prompt, const QStringList& extra = {}) {
    write("prompt.txt", prompt.toUtf8());
    return run_process(kStandin,
                       QStringList{"-m", path("model.gguf"), "-f", path("prompt.txt"), "-jf",
                                   path("schema.json")} +
                           extra,
                       30s);
  }

  QTemporaryDir m_dir;
  StandinRunner m_runner;  // heuristic mode unless a test sets a script
};

// A layout prompt in the shape the structuring code sends: an example listing first, the real
// listing after the "LINES (" header.
QString layout_prompt(const QString& listing) {
  return "<|im_start|>user\nYou group lines...\n\nEXAMPLE LINES:\n0\t0.050,0.050,0.060\tExample\n"
         "EXAMPLE JSON:\n{}\n\nLINES (n lines, ids a to b, each used exactly once):\n" +
         listing + "\n\nJSON:<|im_end|>\n<|im_start|>assistant\n";
}

TEST_F(LlamaStandin, GroupsListedLinesByLayout) {
  struct Case {
    const char* name;
    QString listing;
    const char* schema;
    const char* answer;
  };
  const Case cases[] = {
      {"headings, paragraphs and lists",
       "3\t0.050,0.050,0.060\tMeeting notes\n"
       "4\t0.050,0.120,0.030\tWe agreed to ship on Fri-\n"
       "5\t0.050,0.160,0.030\tday and review the results.\n"
       "6\t0.050,0.220,0.045\tNext steps\n"
       "7\t0.070,0.280,0.030\t- Write the changelog\n"
       "8\t0.070,0.320,0.030\t\u2022 Tag the release\n"
       "9\t0.070,0.360,0.030\t1. First\n"
       "10\t0.070,0.400,0.030\t(2) Second\n"
       "11\t0.050,0.480,0.030\tThen check the output.\n"
       "12\t0.050,0.520,0.030\t2024. A year to remember",
       "{}",
       R"({"blocks":[{"type":"heading","level":1,"lineIds":[3]},)"
       R"({"type":"paragraph","lineIds":[4,5]},{"type":"heading","level":2,"lineIds":[6]},)"
       R"({"type":"list","ordered":false,"lineIds":[7,8]},)"
       R"({"type":"list","ordered":true,"lineIds":[9,10]},)"
       R"({"type":"paragraph","lineIds":[11,12]}],"dropped":[]})"},
      {"a wide gap splits paragraphs",
       "0\t0.100,0.100,0.030\tFirst paragraph\n"
       "1\t0.100,0.140,0.030\tstill first\n"
       "2\t0.100,0.300,0.030\tSecond paragraph",
       "{}",
       R"({"blocks":[{"type":"paragraph","lineIds":[0,1]},{"type":"paragraph","lineIds":[2]}],)"
       R"("dropped":[]})"},
      {"only the ids the schema allows",
       "0\t0.1,0.1,0.03\tkept\n1\t0.1,0.14,0.03\tnot in the schema",
       R"({"properties":{"blocks":{"items":{"properties":{"lineIds":{"items":{"enum":[0]}}}}}}})",
       R"({"blocks":[{"type":"paragraph","lineIds":[0]}],"dropped":[]})"},
      {"an empty listing", "", "{}", R"({"blocks":[],"dropped":[]})"},
  };
  for (const auto& c : cases) {
    // Replaces the schema from SetUp for each case, since run passes whatever schema.json holds.
    write("schema.json", c.schema);
    const auto result = run(layout_prompt(c.listing), {"--temp", "0", "-no-cnv"});
    EXPECT_EQ(result.exit_code, 0) << c.name << ": " << result.err.toStdString();
    // Compared as text, so key order and the end marker count too.
    EXPECT_EQ(result.out.toStdString(), std::string(c.answer) + " [end of text]\n") << c.name;
  }
}

// Unlike an empty listing, which still gives an object with empty blocks, a prompt with no "LINES
// (" header gives a bare object.
TEST_F(LlamaStandin, AnswersAnEmptyObjectWithoutAListing) {
  const auto result = run("<|im_start|>user\nClean this text.<|im_end|>\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "{} [end of text]\n");
}

TEST_F(LlamaStandin, RefusesWhatTheRunnerWouldRefuse) {
  struct Case {
    QStringList args;
    QString last_line;
  };
  const QString model = path("model.gguf"), prompt = path("prompt.txt");
  const QString schema = path("schema.json");
  // These runs bypass the fixture's run, which would otherwise write the prompt file.
  write("prompt.txt", "p");
  write("bad.json", "{not json");
  // Each command line breaks one rule. A second -m is refused because after the leading six
  // arguments only the listed switches and value flags are accepted.
  const Case cases[] = {
      {{"-f", prompt, "-m", model, "-jf", schema},
       "usage: llama-standin -m MODEL -f PROMPT_FILE -jf SCHEMA_FILE [options]"},
      {{"-m", path("none.gguf"), "-f", prompt, "-jf", schema},
       "failed to load model '" + path("none.gguf") + "'"},
      {{"-m", model, "-f", path("none.txt"), "-jf", schema},
       "failed to open file '" + path("none.txt") + "'"},
      {{"-m", model, "-f", prompt, "-jf", schema, "--color"}, "invalid argument: --color"},
      {{"-m", model, "-f", prompt, "-jf", schema, "-m", model}, "invalid argument: -m"},
      {{"-m", model, "-f", prompt, "-jf", schema, "-n"}, "option -n needs a value"},
      {{"-m", model, "-f", prompt, "-jf", schema, "--temp", "hot"},
       "invalid value for --temp: hot"},
  };
  for (const auto& c : cases) {
    const auto result = run_process(kStandin, c.args, 30s);
    EXPECT_EQ(result.exit_code, 1) << c.last_line.toStdString();
    // Trimming removes the final line feed; without that, the last piece of the split would be
    // empty.
    EXPECT_EQ(result.err.trimmed().split('\n').last().toStdString(),
              ("llama-standin: " + c.last_line).toStdString());
    EXPECT_TRUE(result.out.isEmpty());
  }
  // Kept out of the table because its message ends with the JSON parser's own wording, so only the
  // beginning is compared.
  const auto bad_schema =
      run_process(kStandin, {"-m", model, "-f", prompt, "-jf", path("bad.json")});
  EXPECT_EQ(bad_schema.exit_code, 1);
  EXPECT_TRUE(bad_schema.err.startsWith("llama-standin: the JSON schema in "))
      << bad_schema.err.toStdString();
}

TEST_F(LlamaStandin, ScriptStepsAreTakenOneRunAtATime) {
  // The fourth step is misspelt on purpose: keys are checked before anything is carried out, so
  // its "x" must not be printed.
  m_runner.set_script(Json::array({
      {{"stdout", "first"}},
      {{"stderr", "warming\nbroken\n"}, {"exit", 7}},
      {{"heuristic", true}},
      {{"stdout", "x"}, {"exitt", 1}},
  }));
  struct Expected {
    int exit_code;
    QByteArray out;
    QByteArray err;
  };
  // There is one run more than there are steps. The position moves on before a step's keys are
  // checked, so the refused fourth step is used up and the fifth run reports a missing step 5.
  const Expected runs[] = {
      {0, "first", ""},
      {7, "", "warming\nbroken\n"},
      {0,
       R"({"blocks":[{"type":"paragraph","lineIds":[0]}],"dropped":[]} [end of text])"
       "\n",
       ""},
      {1, "", "llama-standin: step 4: unknown key exitt\n"},
      {1, "", "llama-standin: the script has no step 5 (it has 4)\n"},
  };
  // Only the heuristic step reads this listing; the others answer from the script alone.
  const QString prompt = layout_prompt("0\t0.1,0.1,0.03\tHello");
  // The runs must stay in this order, as each takes the step after the one before it.
  for (std::size_t i = 0; i < std::size(runs); ++i) {
    const auto result = run(prompt);
    EXPECT_EQ(result.exit_code, runs[i].exit_code) << "run " << i + 1;
    EXPECT_EQ(result.out, runs[i].out) << "run " << i + 1;
    EXPECT_EQ(result.err, runs[i].err) << "run " << i + 1;
  }
}

}  // namespace
}  // namespace vantu::testing
