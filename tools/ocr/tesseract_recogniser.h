// The recogniser of vantu-ocr on Linux: Leptonica decodes the file, the image is prepared for
// screen text, and Tesseract's LSTM engine reads it line by line.
#pragma once

#include "tools/ocr/recogniser.h"

namespace vantu_ocr {

class TesseractRecogniser : public Recogniser {
 public:
  // Language data comes from TESSDATA_PREFIX, else from the engine's installed data directory.
  // Everything the engine and the decoder print is held back; an engine failure carries it as
  // its description.
  std::vector<Observation> recognise(const std::string& path,
                                     const std::string& languages) override;
};

}  // namespace vantu_ocr
