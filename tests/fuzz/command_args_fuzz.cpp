// A page's call: the JSON text of its arguments is decoded by name and type before any command
// runs. Any text gives values or an ArgError naming the argument, for every kind of reader.
#include <QString>
#include <optional>
#include <string_view>

#include "app/bridge/args.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using vantu::app::ArgError;
using vantu::app::Args;

// Runs one reader; a refusal must name the argument it refused.
template <typename Read>
void read(const char* name, Read read_value) {
  try {
    read_value(name);
  } catch (const ArgError& error) {
    vantu::fuzz::require(error.arg == name, "a refused argument is named");
    vantu::fuzz::require(!error.reason.empty(), "a refusal gives its reason");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = vantu::fuzz::text_of(data, size);
  std::optional<Args> decoded;
  try {
    decoded = Args::from_json_text(QString::fromUtf8(text.data(), qsizetype(text.size())));
  } catch (const ArgError&) {
    return 0;
  }
  const Args& args = *decoded;
  // The names of the commands' arguments, each read with every reader so that every type meets
  // every value.
  for (const char* name :
       {"x", "captureId", "selection", "args", "ids", "mode", "pinned", "parts"}) {
    read(name, [&](const char* n) { args.string(n); });
    read(name, [&](const char* n) { args.i64(n); });
    read(name, [&](const char* n) { args.f64(n); });
    read(name, [&](const char* n) { args.boolean(n); });
    read(name, [&](const char* n) { args.strings(n); });
    read(name, [&](const char* n) { args.rect(n); });
    read(name, [&](const char* n) { args.value(n); });
    read(name, [&](const char* n) { args.optional_string(n); });
    read(name, [&](const char* n) { args.optional_i64(n); });
    read(name, [&](const char* n) { args.optional_boolean(n); });
    read(name, [&](const char* n) { args.i64_list(n); });
  }
  return 0;
}
