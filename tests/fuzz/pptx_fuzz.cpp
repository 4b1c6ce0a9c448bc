// The PowerPoint reader: any archive, or any slide in a well-formed presentation, is read into
// one page per slide or refused with a DocumentError.
#include <QByteArray>

#include "core/documents/document_error.h"
#include "core/documents/pptx_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/office_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantu::documents;
  if (size == 0) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  QByteArray bytes = rest;
  if (data[0] % 2 == 1) {
    bytes = vantu::fuzz::stored_zip(
        {{"ppt/presentation.xml",
          "<p:presentation xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships\" xmlns:p=\"p\"><p:sldIdLst><p:sldId r:id=\"rId1\"/></p:sldIdLst>"
          "</p:presentation>"},
         {"ppt/_rels/presentation.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Target=\"slides/slide1.xml\"/>"
          "</Relationships>"},
         {"ppt/slides/slide1.xml", rest}});
  }
  try {
    const auto pages = readPptx(bytes);
    vantu::fuzz::require(!pages.empty(), "a read presentation has slides");
  } catch (const DocumentError&) {
  }
  return 0;
}
