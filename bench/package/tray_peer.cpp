// The peer of the start-to-tray benchmark (bench/package/run): a Qt program that shows a tray icon
// and nothing else, the least any Qt tray application does before its icon is up.
// usage: vantu-bench-tray-peer   (the icon is the PNG beside the program, tray-peer.png)
#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QSystemTrayIcon icon(QIcon(QApplication::applicationDirPath() + "/tray-peer.png"));
  icon.show();
  return QApplication::exec();
}
