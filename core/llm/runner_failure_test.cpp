/*
 * Runs raw standard error texts through both functions that explain a failed run and compares the
 * results. One table drives the test: each row pairs a text with the error the runner reported, if
 * it reported one, and with the one-line reason that must come out. The two longer texts are held
 * as constants, the short ones stand in the rows, and all rows go through the same loop.
 */
#include "core/llm/runner_failure.h"

#include <gtest/gtest.h>

#include "core/structure/qstring_printer.h"

namespace vantu::llm {
namespace {

// What llama.cpp v0.9.0's llama-completion wrote for a model file it cannot open.
constexpr char kMissingModel[] =
    "0.00.001.150 I llama_completion: llama backend init\n"
    "0.00.002.049 I llama_completion: load the model and apply lora adapter, if any\n"
    "0.00.002.104 E gguf_init_from_file: failed to open GGUF file '/m.gguf' (No such file or "
    "directory)\n"
    "0.00.002.178 E llama_model_load: error loading model: llama_model_loader: failed to load "
    "model from /m.gguf\n"
    "0.00.002.190 E llama_model_load_from_file_impl: failed to load model\n"
    "0.00.002.221 E cmn  common_init_: failed to load model '/m.gguf'\n"
    "0.00.002.222 E llama_completion: error: unable to create context\n";

// ... and for a JSON schema it cannot turn into a grammar.
constexpr char kRefusedSchema[] =
    "error while handling argument \"-jf\": JSON schema conversion failed:\n"
    "JSON schema error at #/properties/a: cannot resolve $ref #/nope, nope not found\n"
    "\n"
    "usage:\n"
    "-jf,   --json-schema-file FILE          File containing a JSON schema to constrain "
    "generations\n"
    "                                        (https://json-schema.org/), e.g. `{\"type\": "
    "\"object\"}` for any JSON\n"
    "                                        object\n"
    "\n"
    "\n"
    "to show complete usage, run with -h\n";

TEST(RunnerFailure, ReasonIsWhatTheRunnerSaidWentWrong) {
  const struct {
    const char* name;
    QByteArray err;
    // Nothing and an empty text are different results: empty input must give nothing here, while
    // the reason for it is an empty text.
    std::optional<QString> logged;
    // Only one final line feed is dropped before the last line is taken, so "a\n\n" leaves "a" and
    // an empty line, and the reason is empty.
    QString reason;
  } cases[] = {
      {"missing model: the first error, not the closing line", kMissingModel,
       "gguf_init_from_file: failed to open GGUF file '/m.gguf' (No such file or directory)",
       "gguf_init_from_file: failed to open GGUF file '/m.gguf' (No such file or directory)"},
      {"refused argument: its reason without the usage", kRefusedSchema,
       "error while handling argument \"-jf\": JSON schema conversion failed: JSON schema error at "
       "#/properties/a: cannot resolve $ref #/nope, nope not found",
       "error while handling argument \"-jf\": JSON schema conversion failed: JSON schema error at "
       "#/properties/a: cannot resolve $ref #/nope, nope not found"},
      {"an exception nothing caught, its log lost in the abort",
       "parse: error parsing grammar: number of repetitions exceeds sane defaults\n"
       "root ::= \"[\" space item (\",\" space item){2999,} space \"]\"\n"
       "terminate called after throwing an instance of 'std::runtime_error'\n"
       "  what():  failed to parse grammar\n",
       "failed to parse grammar", "failed to parse grammar"},
      {"only the generic line: the last line, without time and level",
       "0.00.001.150 I loading\r\n0.00.002.222 E llama_completion: error: unable to create "
       "context\r\n",
       std::nullopt, "llama_completion: error: unable to create context"},
      {"no error logged: the last line without time and level",
       "0.00.001.150 I llama_completion: llama backend init\n0.01.250.000 I decode: step 12\n",
       std::nullopt, "decode: step 12"},
      {"another program: its last line as it is", "loading the model\nmodel file is damaged\n",
       std::nullopt, "model file is damaged"},
      {"CRLF and no final line feed", "first\r\nsecond", std::nullopt, "second"},
      {"an empty last line", "a\n\n", std::nullopt, ""},
      {"nothing at all", "", std::nullopt, ""},
      {"invalid UTF-8", "bad \xff byte\n", std::nullopt, "bad \uFFFD byte"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the name tells which
  // row failed.
  for (const auto& c : cases) {
    EXPECT_EQ(runner_logged_error(c.err), c.logged) << c.name;
    EXPECT_EQ(runner_failure_reason(c.err), c.reason) << c.name;
  }
}

}  // namespace
}  // namespace vantu::llm
