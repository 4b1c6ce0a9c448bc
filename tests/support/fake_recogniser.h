// Test helper: a recogniser that answers every image through a function of the test's and counts
// the images it was given, so code above recognition is checked without the tool. Not thread-safe.
#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "core/ocr/recogniser.h"

namespace vantu::testing {

class FakeRecogniser : public ocr::Recogniser {
 public:
  using Read = std::function<std::vector<ocr::OcrLineOut>(const QString& image_path)>;

  // Recognises no line until read is set.
  explicit FakeRecogniser(Read read = {}) : read(std::move(read)) {}

  std::vector<ocr::OcrLineOut> recognise(const QString& image_path) override {
    ++calls;
    return read ? read(image_path) : std::vector<ocr::OcrLineOut>{};
  }

  Read read;
  int calls = 0;
};

}  // namespace vantu::testing
