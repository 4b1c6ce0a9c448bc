// The PowerPoint reader: any archive, or any slide in a well-formed presentation, is read into
// one page per slide or refused with a DocumentError.
// An input whose first byte is even is the archive itself; otherwise the rest is stored as the
// one XML part the reader is made to read, so the fuzzer reaches the XML walks without first
// having to build a valid archive.
#include <QByteArray>

#include "core/documents/document_error.h"
#include "core/documents/pptx_reader.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantu::documents;
  using vantu::testing::make_zip;
  using vantu::testing::ZipMethod;
  if (size == 0) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  QByteArray bytes = rest;
  if (data[0] % 2 == 1) {
    bytes = make_zip(
        {{"ppt/presentation.xml",
          "<p:presentation xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships\" xmlns:p=\"p\"><p:sldIdLst><p:sldId r:id=\"rId1\"/></p:sldIdLst>"
          "</p:presentation>"},
         {"ppt/_rels/presentation.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Target=\"slides/slide1.xml\"/>"
          "</Relationships>"},
         {"ppt/slides/slide1.xml", rest}},
        ZipMethod::Store);
  }
  try {
    const auto pages = readPptx(bytes);
    vantu::fuzz::require(!pages.empty(), "a read presentation has slides");
  } catch (const DocumentError&) {
  }
  return 0;
}
