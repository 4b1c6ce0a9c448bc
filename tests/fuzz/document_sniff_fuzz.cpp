// Document intake: any bytes under any of the names a user may drop are given a kind or refused
// with a DocumentError; the archive listing never fails.
#include <QByteArray>
#include <QString>

#include "core/documents/document_error.h"
#include "core/documents/intake.h"
#include "core/documents/zip_parts.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantu::documents;
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  const QStringList entries = listZipEntries(bytes);
  for (const char* name : {"a.pdf", "a.docx", "a.pptx", "a.md", "a.txt", "a.rtf", "a.ppt", "a"}) {
    try {
      sniffDocument(name, bytes, entries);
    } catch (const DocumentError&) {
    }
  }
  return 0;
}
