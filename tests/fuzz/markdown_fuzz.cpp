// The Markdown reader: any bytes are decoded and read into one page of blocks, never refused
// beyond the decoding; every block has lines and every table row has its table's width.
#include <QByteArray>

#include "core/documents/document_error.h"
#include "core/documents/markdown_reader.h"
#include "core/documents/text_decoding.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantu::documents;
  try {
    const auto pages =
        readMarkdown(decodeText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    vantu::fuzz::require(pages.size() == 1, "one page");
    for (const auto& block : pages[0].segments.at(0).blocks) {
      vantu::fuzz::require(!block.lines.empty(), "every block has lines");
      if (!block.rows) continue;
      for (const auto& row : *block.rows) {
        vantu::fuzz::require(row.size() == block.rows->front().size(), "rows are padded");
      }
    }
  } catch (const DocumentError& e) {
    vantu::fuzz::require(e.code() == "unsupported", "only binary input is refused");
  }
  return 0;
}
