#include "core/documents/pdf_file.h"

#include <QLibrary>
#include <mutex>

#include "core/base/errors.h"
#include "core/base/paths.h"

namespace vantu::documents {
namespace {

// The module stays loaded for the life of the process once a PDF has been opened.
OpenPdf load_module() {
  static std::once_flag once;
  static OpenPdf open = nullptr;
  static std::string problem;
  std::call_once(once, [] {
    QLibrary module(paths::beside_executable(kPdfModuleFile));
    open = module.load() ? reinterpret_cast<OpenPdf>(module.resolve(kOpenPdfEntry)) : nullptr;
    if (!open) problem = module.errorString().toStdString();
  });
  if (!open) throw Error("The PDF reader could not be loaded: " + problem);
  return open;
}

}  // namespace

std::unique_ptr<PdfFile> open_pdf(const QByteArray& bytes) {
  return std::unique_ptr<PdfFile>(load_module()(bytes.constData(), bytes.size()));
}

}  // namespace vantu::documents
