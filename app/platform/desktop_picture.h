// A picture of the whole desktop, as the Screenshot portal gives it, cut into the part that shows
// one output.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <string>

namespace vantu::app {

// The part of `desktop` (a picture of `desktop_bounds`, the union of every output in logical
// units, at whatever pixel density the desktop chose) that shows `output` (logical units), as an
// image of the output's own device pixels: its logical size times `output_scale`. The cut follows
// the picture's density on each axis and is resampled only where that density is not the
// output's. A null image when the output lies outside the picture. Pure.
QImage cut_output(const QImage& desktop, const QRect& desktop_bounds, const QRect& output,
                  double output_scale);

// Reads the picture file the portal answered with, a file: address, and deletes it at once,
// whatever its content: pixels are never kept on disk. Throws Error "the desktop's picture could
// not be read: …" for an address that is not a local file and for a file that is not an image.
QImage take_picture_file(const QString& address);

}  // namespace vantu::app
