// The web engine behind every window. It lives in a module of its own, vantu-web.so beside the
// executable, loaded when the first window opens: the engine's libraries cost tens of megabytes
// once mapped, and the idle tray application never needs them.
//
// Pages are served from the resources embedded in vantu on the application's own scheme:
// vantu://app/<path> answers :/ui/<path>, vantu://app/qwebchannel.js answers Qt's own channel
// script, vantu://app/appearance.js how pages start to look (PageLook), and
// vantu://app/screenshot.png answers the held screenshot.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QObject;
class QWidget;

namespace vantu::app {

// One answer of the scheme: a content type and the body.
struct WebResponse {
  QByteArray content_type;
  QByteArray body;
};

// How a page starts to look: its colour scheme, "light" or "dark", and whether its window may be
// translucent (false without a compositing manager, where clear pixels would show black).
struct PageLook {
  QString scheme;
  bool translucent = true;
};

struct WebHostSetup {
  // vantu://app/screenshot.png: the held screenshot as "image/png", or, when there is none or it
  // cannot be encoded, the message as "text/plain; charset=utf-8" (the engine of this Qt release
  // cannot answer a custom scheme with an error status and a body). Called on a worker thread.
  std::function<WebResponse()> screenshot;
  // Addresses of links with target "_blank" that a page hands to the desktop. GUI thread.
  std::function<void(const QUrl&)> open_url;
  // How pages start to look: vantu://app/appearance.js, which every page runs before it draws,
  // marks its document with it. GUI thread.
  std::function<PageLook()> page_look;
  // The desktop's file chooser for a view whose page asks for a file, given the types its file
  // input accepts: the path chosen, or an empty text when none was. GUI thread; blocks while the
  // chooser is open.
  std::function<QString(QWidget* view, const QStringList& accepted_types)> choose_file;
};

// Takes the local path of a file the user dropped on a view or chose in its page's file chooser.
// GUI thread.
using TakeFile = std::function<void(const QString& path)>;

// Told that the view's page starts afresh: a document loads in place of the one it showed (a
// reload included) or its renderer died. What the old page started has no one to answer to any
// more. GUI thread.
using PageReset = std::function<void()>;

class WebHost {
 public:
  virtual ~WebHost() = default;

  // A web view filling `window`, loading vantu://app/<address>, whose page reaches `bridge` as
  // "native" over its web channel. A transparent view shows the window beneath wherever the page
  // paints nothing. With `take_file` set, files dropped on the view and files chosen in the page's
  // file chooser go to it as paths and the page never receives the file itself: the page sees the
  // drag come and go, but no drop and an empty choice. `page_reset` hears of every document after
  // the first and of every lost renderer. GUI thread.
  virtual QWidget* create_view(QWidget* window, QObject* bridge, const QString& address,
                               bool transparent, TakeFile take_file, PageReset page_reset) = 0;

  // Loads vantu://app/<address> in a view that create_view made. When only the hash differs from
  // the address it shows, the document stays and its page sees a hashchange. GUI thread.
  virtual void navigate(QWidget* view, const QString& address) = 0;
};

// The module's file name and its one entry point, `WebHost* vantu_create_web_host(const
// WebHostSetup*)`, which registers the scheme and gives the host; it is called once.
inline constexpr char kWebModuleFile[] = "vantu-web.so";
inline constexpr char kWebHostEntry[] = "vantu_create_web_host";
using CreateWebHost = WebHost* (*)(const WebHostSetup* setup);

// The host, loading the module on first use. Throws Error with the loader's message when the
// module is missing or broken. GUI thread.
WebHost& web_host(const WebHostSetup& setup);

}  // namespace vantu::app
