/*
 * Loads a desktop picture from a local file and cuts one output out of it. cut_output maps the
 * output's logical rectangle to picture pixels, clips it to the picture, and resizes the part only
 * when it is not already the output's device size. take_picture_file decodes the file into memory
 * first, removes it, and only then checks whether decoding worked.
 */
#include "app/platform/desktop_picture.h"

#include <QFile>
#include <QUrl>
#include <cmath>

#include "core/base/errors.h"

namespace vantu::app {
namespace {

int to_pixel(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

QImage cut_output(const QImage& desktop, const QRect& desktop_bounds, const QRect& output,
                  double output_scale) {
  if (desktop.isNull() || desktop_bounds.isEmpty() || output.isEmpty()) return QImage();
  const double fx = static_cast<double>(desktop.width()) / desktop_bounds.width();
  const double fy = static_cast<double>(desktop.height()) / desktop_bounds.height();
  // Each edge is rounded by itself, rather than a corner and a size, so outputs that touch share
  // the same pixel boundary. For a picture 600 wide showing 300 units, fx is 2, and an output at x
  // 200 with width 100 gets left 400 and right 600.
  const int left = to_pixel((output.x() - desktop_bounds.x()) * fx);
  const int top = to_pixel((output.y() - desktop_bounds.y()) * fy);
  const int right = to_pixel((output.x() + output.width() - desktop_bounds.x()) * fx);
  const int bottom = to_pixel((output.y() + output.height() - desktop_bounds.y()) * fy);
  // QRect's second corner is inclusive, hence the - 1: columns 400 to 599 are 200 pixels.
  const QRect part = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & desktop.rect();
  if (part.isEmpty()) return QImage();
  QImage cut = desktop.copy(part);
  const QSize device(to_pixel(output.width() * output_scale),
                     to_pixel(output.height() * output_scale));
  if (cut.size() != device) {
    cut = cut.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return cut;
}

QImage take_picture_file(const QString& address) {
  const QUrl url(address);
  if (!url.isLocalFile()) {
    throw Error("the desktop's picture could not be read: " + address.toStdString() +
                " is not a local file");
  }
  const QString path = url.toLocalFile();
  QImage picture(path);
  QFile::remove(path);
  if (picture.isNull()) {
    throw Error("the desktop's picture could not be read: " + path.toStdString() +
                " is not an image");
  }
  return picture;
}

}  // namespace vantu::app
