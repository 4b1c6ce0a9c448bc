// QR codes and barcodes in a screen image: people copy them as often as the text around them
// (links on slides, Wi-Fi codes, tickets). Each one decoded becomes a line of its own, and its
// area is cleared before the text is read, since the recogniser would read the modules and bars
// as letters.
#pragma once

#include <vector>

#include "tools/ocr/prepare.h"

namespace vantu_ocr {

// Every code of the dark-on-light grey image (8 bits per pixel) that decodes without error, top
// to bottom.
std::vector<Code> read_codes(PIX* gray);

// Paints every code's area white, with whatever dark shapes it touches (the bars of a barcode
// reach beyond the line its decoder scanned).
void clear_codes(PIX* gray, const std::vector<Code>& codes);

}  // namespace vantu_ocr
