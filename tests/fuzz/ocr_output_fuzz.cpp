// The recognition tool's standard output as the bridge reads it: any bytes give lines or an
// Error naming the problem.
#include <string_view>

#include "core/base/errors.h"
#include "core/ocr/ocr_line.h"
#include "core/ocr/recognise.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    // The lines go on to the page as JSON, so that form must be writable for anything read.
    vantu::json::dump(
        vantu::ocr::to_json(vantu::ocr::parse_tool_output(vantu::fuzz::text_of(data, size))));
  } catch (const vantu::Error&) {
  }
  return 0;
}
