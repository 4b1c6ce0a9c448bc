// The RTF reader: any text after "{\rtf" is read into pages or refused with "no_text", in time
// linear in its length whatever its nesting or \bin lengths.
#include <QByteArray>

#include "core/documents/document_error.h"
#include "core/documents/rtf_reader.h"
#include "core/documents/text_decoding.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantu::documents;
  const QByteArray bytes =
      "{\\rtf1 " + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    readRtf(decode_windows_1252(bytes));
  } catch (const DocumentError& e) {
    vantu::fuzz::require(e.code() == "no_text", "RTF fails only for want of text");
  }
  return 0;
}
