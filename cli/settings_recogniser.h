// The recognition of vantu-cli: the recognition tool in the languages of the stored settings, which
// are read only when the first image is, so a command that recognises nothing never opens the
// store. The default languages apply when there is no store to read. Not thread-safe.
#pragma once

#include <optional>

#include "core/ocr/recogniser.h"

namespace vantu::cli {

class SettingsRecogniser : public ocr::Recogniser {
 public:
  std::vector<ocr::OcrLineOut> recognise(const QString& image_path) override;

 private:
  std::optional<ocr::ToolRecogniser> m_tool;
};

}  // namespace vantu::cli
