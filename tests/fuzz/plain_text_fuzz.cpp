// The plain-text reader: any bytes are decoded and read into lines numbered 0.. or refused with
// "unsupported" (binary) or "no_text" (blank).
#include <QByteArray>

#include "core/documents/document_error.h"
#include "core/documents/plain_text_reader.h"
#include "core/documents/text_decoding.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantu::documents;
  try {
    const auto pages =
        readPlainText(decodeText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    const auto& lines = pages.at(0).segments.at(0).lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      vantu::fuzz::require(lines[i].id == std::int64_t(i), "ids are positions");
      vantu::fuzz::require(!lines[i].text.isEmpty(), "no empty line");
    }
  } catch (const DocumentError& e) {
    vantu::fuzz::require(e.code() == "unsupported" || e.code() == "no_text", "known refusals");
  }
  return 0;
}
