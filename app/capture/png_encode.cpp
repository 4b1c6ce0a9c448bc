#include "app/capture/png_encode.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <string>

#include "core/base/errors.h"

namespace vantu::app {
namespace {

struct Sink {
  QByteArray* out;
  char error[256];
};

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

void flush_nothing(png_structp) {}

void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::strncpy(sink->error, message, sizeof(sink->error) - 1);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The libpng calls, kept free of objects with destructors because an error leaves by longjmp.
bool write_rows(png_structp png, png_infop info, const QImage& image, bool bgra) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
               static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  if (bgra) png_set_bgr(png);
  for (int y = 0; y < image.height(); ++y) png_write_row(png, image.constScanLine(y));
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

QByteArray encode_png(const QImage& image) {
  // Qt's 32-bit formats keep each pixel as one 0xAARRGGBB word: B, G, R, A in memory on a
  // little-endian machine, which libpng takes as it is; anything else is converted first.
  const bool native_bgra =
      std::endian::native == std::endian::little &&
      (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32);
  const QImage source = native_bgra ? image : image.convertToFormat(QImage::Format_RGBA8888);
  if (source.isNull()) throw Error("the image is empty");

  QByteArray out;
  out.reserve(static_cast<qsizetype>(source.sizeInBytes() / 8));
  Sink sink{&out, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
  if (!png) throw Error("the PNG encoder could not start");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw Error("the PNG encoder could not start");
  }
  png_set_write_fn(png, &sink, write_bytes, flush_nothing);
  const bool written = write_rows(png, info, source, native_bgra);
  png_destroy_write_struct(&png, &info);
  if (!written) throw Error(sink.error);
  return out;
}

}  // namespace vantu::app
