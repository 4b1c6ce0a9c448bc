/*
 * Writes text and HTML to the clipboard through Qt, and hands an address to the desktop only after
 * it matches one of a fixed list of prefixes.
 */
#include "app/system/desktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>

#include "core/base/errors.h"

namespace vantu::app {

void SystemClipboard::writeText(const QString& text) {
  QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void SystemClipboard::writeHtml(const QString& html, const QString& alternative) {
  // The clipboard takes ownership of the mime data, so it is not deleted here.
  auto* data = new QMimeData;
  data->setHtml(html);
  data->setText(alternative);
  QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

bool is_openable_url(const QString& address) {
  for (const char* prefix : {"http://", "https://", "mailto:", "tel:"}) {
    if (address.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) return true;
  }
  return false;
}

void open_url(const QString& address) {
  if (!is_openable_url(address)) throw Error("only web, mail and phone addresses can be opened");
  if (!QDesktopServices::openUrl(QUrl(address))) {
    throw Error("cannot open " + address.toStdString());
  }
}

}  // namespace vantu::app
