// What vantu-ocr needs from the platform: decode one image file and recognise its text lines.
// The logic around it (box conversion, reading order, output) only ever sees observations, so it
// can be exercised with made-up ones.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantu_ocr {

// A rectangle normalised to the image, origin at the bottom-left corner (y grows upward).
struct NormalisedRect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

// The recogniser's best reading of one observation.
struct Candidate {
  std::string text;      // UTF-8, as recognised
  float confidence = 0;  // 0..1
};

// One text line as the recogniser reports it; a line it cannot read has no candidate.
struct Observation {
  NormalisedRect bounding_box;
  std::optional<Candidate> best;
};

// The file is missing, unreadable or holds no image the decoder understands.
class ImageUnreadable : public std::runtime_error {
 public:
  ImageUnreadable() : std::runtime_error("cannot read image") {}
};

// The recogniser itself failed; what() is its own description of the problem, on one line.
class RecognitionFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Recogniser {
 public:
  virtual ~Recogniser() = default;
  // Decodes the first image of the file at path and recognises its lines, in the recogniser's
  // order, reading the languages named (engine codes joined with plus signs, "deu+eng").
  // Throws ImageUnreadable or RecognitionFailed. Writes nothing to the standard streams.
  virtual std::vector<Observation> recognise(const std::string& path,
                                             const std::string& languages) = 0;
};

}  // namespace vantu_ocr
