// The one seam between the system and text recognition: what reads the text lines of an image
// file. The app and vantu-cli read with the recognition tool (ToolRecogniser) in the languages
// their flow takes from the settings; tests hand a fake of their own to the code they check
// (tests/support/fake_recogniser.h).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/ocr/ocr_line.h"

namespace vantu::ocr {

class Recogniser {
 public:
  virtual ~Recogniser() = default;

  // The lines recognised in the image file at `image_path`, as the recogniser reports them
  // (order, boxes and confidences untouched). The caller owns the file. Throws Error with the
  // recogniser's message. Blocks; an implementation says whether calls may overlap.
  virtual std::vector<OcrLineOut> recognise(const QString& image_path) = 0;
};

// The recognition tool vantu-ocr (recognise.h), reading the given language codes (the tool's own
// default, English, when there are none). Safe to use from several threads at once.
class ToolRecogniser final : public Recogniser {
 public:
  // The helper vantu-ocr (paths::helper).
  explicit ToolRecogniser(QStringList languages);
  // The tool at `tool_path`.
  ToolRecogniser(QString tool_path, QStringList languages);

  // Throws Error "OCR helper missing: …" when the helper cannot be placed, and
  // the messages of recognise().
  std::vector<OcrLineOut> recognise(const QString& image_path) override;

 private:
  std::optional<QString> m_tool;  // none: beside the executable
  QStringList m_languages;
};

}  // namespace vantu::ocr
