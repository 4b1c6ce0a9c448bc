// The desktop services the pages use directly: the clipboard (plain text, and HTML with a plain
// alternative) and opening web, mail and phone addresses with the desktop's default handler.
#pragma once

#include <QString>
#include <QUrl>

#include "core/store/clipboard.h"

namespace vantu::app {

// The system clipboard. X11 gives no way to learn that a write was refused, so writes do not
// fail. GUI thread only.
class SystemClipboard : public store::Clipboard {
 public:
  void writeText(const QString& text) override;
  void writeHtml(const QString& html, const QString& alternative) override;
};

// Whether an address may be handed to the desktop: http:, https:, mailto: and tel: only. Pure.
bool is_openable_url(const QString& address);

// Hands the address to the desktop's default handler. Throws Error "only web, mail and phone
// addresses can be opened" for any other address, and "cannot open <address>" when the desktop
// has no handler. GUI thread.
void open_url(const QString& address);

}  // namespace vantu::app
