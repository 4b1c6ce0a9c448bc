/*
 * Hands an image to the recognition tool with the stored languages. Without a path given at
 * construction, the helper is looked up at each call, so a missing helper shows up as an Error
 * from recognise(), not from the constructor.
 */
#include "core/ocr/recogniser.h"

#include "core/base/errors.h"
#include "core/base/paths.h"
#include "core/ocr/recognise.h"

namespace vantu::ocr {

ToolRecogniser::ToolRecogniser(QStringList languages) : m_languages(std::move(languages)) {}

ToolRecogniser::ToolRecogniser(QString tool_path, QStringList languages)
    : m_tool(std::move(tool_path)), m_languages(std::move(languages)) {}

std::vector<OcrLineOut> ToolRecogniser::recognise(const QString& image_path) {
  QString tool;
  if (m_tool) {
    tool = *m_tool;
  } else {
    try {
      tool = paths::helper("vantu-ocr");
    } catch (const Error& e) {
      throw Error("OCR helper missing: " + e.message());
    }
  }
  return ocr::recognise(tool, image_path, m_languages);
}

}  // namespace vantu::ocr
