// Decoding of the image file as the recogniser takes it: the first image of the file, in the
// pixel order it is stored in. Orientation metadata is not applied, so boxes refer to the raster
// as stored, whatever a viewer would show.
#pragma once

#include <string>

#include "tools/ocr/prepare.h"

namespace vantu_ocr {

// The first image of the file; empty when the file is missing, unreadable or no image Leptonica
// decodes. Leptonica turns TIFF images by their orientation tag; that turn is undone here.
PixPtr decode_first_image(const std::string& path);

}  // namespace vantu_ocr
