// The handler of the vantu: scheme inside the web module: the embedded pages, Qt's channel script,
// the appearance script and the held screenshot, each for GET requests on the host "app" only.
#pragma once

#include <QWebEngineUrlSchemeHandler>

#include "app/web/scheme_paths.h"
#include "app/web/web_host.h"

namespace vantu::app {

class SchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  SchemeHandler(WebHostSetup setup, QObject* parent);

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  void serve_screenshot(QWebEngineUrlRequestJob* job);

  WebHostSetup m_setup;
};

}  // namespace vantu::app
