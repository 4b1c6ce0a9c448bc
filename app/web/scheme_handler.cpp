/*
 * Answers the web engine's requests for the application's own scheme. requestStarted refuses a
 * wrong method or host first and then chooses by path between the screenshot, the appearance
 * script and the built-in resources. Scripts and resources are answered before it returns, while
 * the screenshot is made on a pool thread and answered later through the event loop.
 */
#include "app/web/scheme_handler.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QWebEngineUrlRequestJob>

namespace vantu::app {
namespace {

constexpr char kScreenshotPath[] = "/screenshot.png";
constexpr char kChannelScriptPath[] = "/qwebchannel.js";
constexpr char kChannelScriptResource[] = ":/qtwebchannel/qwebchannel.js";
constexpr char kAppearanceScriptPath[] = "/appearance.js";

void reply(QWebEngineUrlRequestJob* job, const QByteArray& content_type, const QByteArray& body) {
  // The job owns the buffer, so the data lasts as long as the job that reads it.
  auto* buffer = new QBuffer(job);
  buffer->setData(body);
  job->reply(content_type, buffer);
}

}  // namespace

SchemeHandler::SchemeHandler(WebHostSetup setup, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_setup(std::move(setup)) {}

void SchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  if (url.host() != kSchemeHost) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // Decoded before any comparison, so resource_for_path sees "%2e%2e" as "..".
  const QString path = url.path(QUrl::FullyDecoded);
  if (path == kScreenshotPath) {
    serve_screenshot(job);
    return;
  }
  if (path == kAppearanceScriptPath) {
    // The look is asked for at each request, not stored once.
    reply(job, content_type_for(path), appearance_script(m_setup.page_look()));
    return;
  }
  // Qt's channel script lies outside ":/ui", so its one exact path is mapped here instead of
  // through resource_for_path.
  const std::optional<QString> resource = path == kChannelScriptPath
                                              ? std::optional<QString>(kChannelScriptResource)
                                              : resource_for_path(path);
  QFile file(resource.value_or(QString()));
  // The resource is tested first, so a refused path opens no file.
  if (!resource || !file.open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  reply(job, content_type_for(*resource), file.readAll());
}

void SchemeHandler::serve_screenshot(QWebEngineUrlRequestJob* job) {
  // Encoding a full display takes a tenth of a second: it happens on a worker so the windows stay
  // responsive, and the answer goes back on the GUI thread, unless the page gave up meanwhile.
  QPointer<QWebEngineUrlRequestJob> pending(job);
  // The worker gets a copy of the producer and no pointer to this handler.
  QThreadPool::globalInstance()->start([pending, produce = m_setup.screenshot] {
    WebResponse response = produce();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [pending, response = std::move(response)] {
          // Tested here and not on the worker: the job can be deleted on the GUI thread at any
          // moment until this runs.
          if (pending) reply(pending, response.content_type, response.body);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace vantu::app
