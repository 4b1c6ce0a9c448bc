// Turns a screen image into what the line recogniser reads best: dark text on a light ground, in
// grey levels, with letters at the size its model was trained on and a quiet margin around them.
// Screen crops are mostly small antialiased UI text, often light on dark; fed as they are, a
// document-trained recogniser misreads much of them.
#pragma once

#include <leptonica/allheaders.h>

#include <memory>

namespace vantu_ocr {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// The prepared image and how it maps back: the original image fills the rectangle of
// content_width x content_height pixels at (border, border), so a point (px, py) of the prepared
// image lies at the fractions ((px - border) / content_width, (py - border) / content_height) of
// the original.
struct PreparedImage {
  PixPtr pix;
  int border = 0;
  int content_width = 0;
  int content_height = 0;
};

// Prepares a decoded image of any depth. Returns an empty pix when Leptonica cannot convert it.
PreparedImage prepare(PIX* original);

}  // namespace vantu_ocr
