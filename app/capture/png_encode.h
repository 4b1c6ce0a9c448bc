// PNG encoding of screen images, tuned for speed: a full display is encoded afresh on every
// request, so the fastest deflate level and no row filters, which on screen content costs a few
// percent of size and halves the time.
#pragma once

#include <QByteArray>
#include <QImage>

namespace vantu::app {

// The image as an 8-bit RGBA PNG file. Throws Error with the encoder's message. Thread-safe.
QByteArray encode_png(const QImage& image);

}  // namespace vantu::app
