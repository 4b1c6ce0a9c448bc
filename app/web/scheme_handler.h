// The handler of the vantu: scheme inside the web module: the embedded pages, Qt's channel script
// and the held screenshot, each for GET requests on the host "app" only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>
#include <optional>

#include "app/web/web_host.h"

namespace vantu::app {

inline constexpr char kScheme[] = "vantu";
inline constexpr char kSchemeHost[] = "app";

// The resource behind a path of the scheme (":/ui/index.html" for "/index.html"), or nothing for a
// path that leaves the page folder. Pure.
std::optional<QString> resource_for_path(const QString& path);

// The content type served for a file name, by its extension. Pure.
QByteArray content_type_for(const QString& path);

class SchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  SchemeHandler(WebHostSetup setup, QObject* parent);

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  void serve_screenshot(QWebEngineUrlRequestJob* job);

  WebHostSetup m_setup;
};

}  // namespace vantu::app
