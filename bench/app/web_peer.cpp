// The peer of the app benchmark: the smallest QtWebEngine program, built as Qt's documentation
// shows, with every default left as it is. Without arguments it idles without a window; with
// --view it shows one 1000 x 680 view of a small page, as vantu's main window is.
#include <QApplication>
#include <QWebEngineView>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  QWebEngineView* view = nullptr;
  if (app.arguments().contains("--view")) {
    view = new QWebEngineView;
    view->setWindowTitle("web peer");
    view->setHtml("<!doctype html><title>peer</title><h1>Captures</h1><p>A page of text.</p>");
    view->resize(1000, 680);
    view->show();
  }
  const int status = app.exec();
  delete view;
  return status;
}
