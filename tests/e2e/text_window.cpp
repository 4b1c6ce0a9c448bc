// vantu-e2e-text-window: shows known lines of text in a plain window so that end-to-end tests can
// capture and read a region whose content they know.
//   vantu-e2e-text-window [--fullscreen] [--png FILE] [--qr TEXT] <x> <y> <width> <height>
//   <line>...
// The window is titled "vantu-e2e-text" and stays until the process is ended. With --png FILE
// first, the same picture is written to FILE instead (x and y are ignored) and the program ends:
// an image whose text the tests know, for `vantu-cli capture`. With --qr TEXT, a QR code holding
// TEXT stands below the lines, as on a slide. With --fullscreen, the window covers its display
// instead (a Wayland client cannot place a window) and the program prints "shown" once the window
// is on screen.
#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

// The lines as the label draws them, with the code in the lower left corner, 8 pixels a module.
QPixmap with_code(QLabel& label, const QString& code) {
  // Without a size the matrix has one element per module, its quiet zone included.
  const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                      .setMargin(4)
                                      .encode(code.toStdString(), 0, 0);
  constexpr int kModule = 8;
  QPixmap picture = label.grab();
  QPainter painter(&picture);
  const int top = picture.height() - matrix.height() * kModule;
  for (int y = 0; y < matrix.height(); ++y) {
    for (int x = 0; x < matrix.width(); ++x) {
      painter.fillRect(x * kModule, top + y * kModule, kModule, kModule,
                       matrix.get(x, y) ? Qt::black : Qt::white);
    }
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString png;
  QString code;
  bool fullscreen = false;
  while (!args.isEmpty() && args[0] == "--fullscreen") {
    fullscreen = true;
    args = args.mid(1);
  }
  while (args.size() >= 2 && (args[0] == "--png" || args[0] == "--qr")) {
    (args[0] == "--png" ? png : code) = args[1];
    args = args.mid(2);
  }
  bool ok = args.size() >= 5;
  int values[4] = {};
  for (int i = 0; ok && i < 4; ++i) values[i] = args[i].toInt(&ok);
  if (!ok) {
    std::fputs(
        "usage: vantu-e2e-text-window [--fullscreen] [--png FILE] [--qr TEXT] <x> <y> <width> "
        "<height> "
        "<line>...\n",
        stderr);
    return 2;
  }
  QLabel label(args.mid(4).join('\n'));
  label.setWindowTitle("vantu-e2e-text");
  label.setWindowFlags(Qt::FramelessWindowHint);
  label.setStyleSheet("background: white; color: black; padding: 24px;");
  label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont font("DejaVu Sans");
  font.setPixelSize(40);
  label.setFont(font);
  label.setGeometry(values[0], values[1], values[2], values[3]);
  if (!code.isEmpty()) {
    // The picture already holds the padding around the lines.
    label.setPixmap(with_code(label, code));
    label.setStyleSheet("background: white; padding: 0;");
  }
  if (!png.isEmpty()) return label.grab().save(png, "PNG") ? 0 : 1;
  if (!fullscreen) {
    label.show();
    return app.exec();
  }
  label.showFullScreen();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!label.windowHandle() || !label.windowHandle()->isExposed()) return;
    poll.stop();
    std::puts("shown");
    std::fflush(stdout);
  });
  poll.start(50);
  return app.exec();
}
