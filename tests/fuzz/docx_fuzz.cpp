// The Word reader: any archive, or any document body, is read into blocks or refused with a
// DocumentError; every block it makes has lines.
#include <QByteArray>

#include "core/documents/document_error.h"
#include "core/documents/docx_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/office_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantu::documents;
  if (size == 0) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  const QByteArray bytes =
      data[0] % 2 == 0 ? rest : vantu::fuzz::stored_zip({{"word/document.xml", rest}});
  try {
    for (const auto& page : readDocx(bytes)) {
      for (const auto& segment : page.segments) {
        for (const auto& block : segment.blocks) {
          vantu::fuzz::require(!block.lines.empty(), "every block has lines");
        }
      }
    }
  } catch (const DocumentError&) {
  }
  return 0;
}
