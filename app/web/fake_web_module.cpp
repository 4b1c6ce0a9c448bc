// A stand-in for the web engine module in tests that open real windows: each "page" is a plain
// widget named after the address it was asked to load, so a test sees which route a window shows
// without starting a browser. It is built as vantu-web.so beside the test program that uses it.
#include <QWidget>

#include "app/web/web_host.h"

namespace {

class FakeWebHost : public vantu::app::WebHost {
 public:
  QWidget* create_view(QWidget* window, QObject*, const QString& address, bool,
                       vantu::app::TakeFile, vantu::app::PageReset) override {
    auto* view = new QWidget(window);
    view->setObjectName(address);
    return view;
  }
  void navigate(QWidget* view, const QString& address) override { view->setObjectName(address); }
};

}  // namespace

extern "C" Q_DECL_EXPORT vantu::app::WebHost* vantu_create_web_host(
    const vantu::app::WebHostSetup*) {
  static FakeWebHost host;
  return &host;
}
