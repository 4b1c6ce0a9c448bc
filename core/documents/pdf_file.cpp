/*
 * Passes the caller's bytes, uncopied, to the PDF module's entry function and wraps the returned
 * pointer.
 */
#include "core/documents/pdf_file.h"

#include "core/base/lazy_library.h"

namespace vantu::documents {

std::unique_ptr<PdfFile> open_pdf(const QByteArray& bytes) {
  // Static, so calls share one object, initialised once even across threads.
  static LazyLibrary module = LazyLibrary::module(kPdfModuleFile, "The PDF reader");
  const auto open = module.function<OpenPdf>(kOpenPdfEntry);
  return std::unique_ptr<PdfFile>(open(bytes.constData(), bytes.size()));
}

}  // namespace vantu::documents
