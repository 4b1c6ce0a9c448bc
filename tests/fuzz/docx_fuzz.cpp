// The Word reader: any archive, or any document body, is read into blocks or refused with a
// DocumentError; every block it makes has lines.
// An input whose first byte is even is the archive itself; otherwise the rest is stored as the
// one XML part the reader is made to read, so the fuzzer reaches the XML walks without first
// having to build a valid archive.
#include <QByteArray>

#include "core/documents/document_error.h"
#include "core/documents/docx_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantu::documents;
  using vantu::testing::make_zip;
  using vantu::testing::ZipMethod;
  if (size == 0) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  const QByteArray bytes =
      data[0] % 2 == 0 ? rest : make_zip({{"word/document.xml", rest}}, ZipMethod::Store);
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
