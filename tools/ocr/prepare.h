// Turns a screen image into what the line recogniser reads best: dark text on a light ground, in
// grey levels, with letters at the size its model was trained on, interface furniture cleared and
// a quiet margin around it all. Screen crops are mostly small antialiased UI text, often light on
// dark, among boxes and buttons; fed as they are, a recogniser trained on printed pages misreads
// much of them.
#pragma once

#include <leptonica/allheaders.h>

#include <memory>
#include <string>
#include <vector>

namespace vantu_ocr {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// A shape beside the text that the recogniser cannot be trusted with.
struct Mark {
  enum class Kind {
    Bullet,  // a round list bullet, which the recogniser's alphabet lacks
    Box,     // a checkbox or similar small frame, which the recogniser takes for a letter
  };
  Kind kind = Kind::Bullet;
  PixelRect rect;
};

// A QR code or barcode found in the image.
struct Code {
  std::string text;  // UTF-8, exactly as encoded
  PixelRect rect;    // in the original image's pixels
};

// The prepared image and how it maps back: the original image fills the rectangle of
// content_width x content_height pixels at (border, border), so a point (px, py) of the prepared
// image lies at the fractions ((px - border) / content_width, (py - border) / content_height) of
// the original.
struct PreparedImage {
  PixPtr pix;
  int border = 0;
  int content_width = 0;
  int content_height = 0;
  std::vector<Mark> marks;   // in the prepared image's pixels
  double letter_height = 0;  // the median height of the letters in the prepared image's pixels
  std::vector<Code> codes;   // read before the image was scaled; their areas are blank in pix
};

// Prepares a decoded image of any depth. Returns an empty pix when Leptonica cannot convert it.
// Codes are read from the image once its grey levels are set and cleared from it before the
// furniture pass, which would take their bars for rules and their squares for buttons.
PreparedImage prepare(PIX* original);

}  // namespace vantu_ocr
