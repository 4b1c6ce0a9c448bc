// vantu-e2e-text-window: shows known lines of text in a plain window so that end-to-end tests can
// capture and read a region whose content they know.
//   vantu-e2e-text-window <x> <y> <width> <height> <line>...
// The window is titled "vantu-e2e-text" and stays until the process is ended. With --png FILE
// first, the same picture is written to FILE instead (x and y are ignored) and the program ends:
// an image whose text the tests know, for `vantu-cli capture`. With --fullscreen first, the window
// covers its display instead (a Wayland client cannot place a window) and the program prints
// "shown" once the window is on screen.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString png;
  const bool fullscreen = !args.isEmpty() && args[0] == "--fullscreen";
  if (fullscreen) args = args.mid(1);
  if (args.size() >= 2 && args[0] == "--png") {
    png = args[1];
    args = args.mid(2);
  }
  bool ok = args.size() >= 5;
  int values[4] = {};
  for (int i = 0; ok && i < 4; ++i) values[i] = args[i].toInt(&ok);
  if (!ok) {
    std::fputs(
        "usage: vantu-e2e-text-window [--fullscreen | --png FILE] <x> <y> <width> <height> "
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
