// The web module's entry point: registers the vantu: scheme, then creates the one browser profile
// (kept in memory: the pages store nothing of their own) and the views of the windows.
#include <QCoreApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include "app/web/links_script.h"
#include "app/web/scheme_handler.h"
#include "app/web/web_host.h"

namespace vantu::app {
namespace {

// A page that stays on the application's own pages: the channel to the native side must never be
// offered to a page from elsewhere, so navigations off the scheme are refused and window requests
// (links with target "_blank") go to the desktop.
class AppPage : public QWebEnginePage {
 public:
  AppPage(QWebEngineProfile* profile, const WebHostSetup& setup, TakeFile take_file,
          PageReset page_reset, QObject* parent)
      : QWebEnginePage(profile, parent),
        m_setup(setup),
        m_take_file(std::move(take_file)),
        m_page_reset(std::move(page_reset)) {
    connect(
        this, &QWebEnginePage::newWindowRequested, this,
        [this](QWebEngineNewWindowRequest& request) { m_setup.open_url(request.requestedUrl()); });
    // A renderer that died leaves a blank window; a fresh load brings the page back.
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int) {
              if (status == NormalTerminationStatus) return;
              m_page_reset();
              triggerAction(Reload);
            });
  }

 protected:
  // Asked for documents only: a change of the route after "#" stays in the same document and never
  // comes here.
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) override {
    const bool ours = url.scheme() == kScheme && url.host() == kSchemeHost;
    if (ours && is_main_frame) {
      // The first document replaces no page: a window made ahead of use (a spare) shares its
      // label with the open window, whose jobs must run on.
      if (m_has_document) m_page_reset();
      m_has_document = true;
    }
    return ours;
  }

  // The native side logs nothing; the pages' console is read through remote debugging.
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                const QString&) override {}

  // A page that takes files natively asks the desktop's own chooser, gets the path through the
  // bridge and an empty choice, so it never reads the file itself. Any other page keeps the
  // engine's chooser.
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                          const QStringList& accepted_types) override {
    if (!m_take_file || !m_setup.choose_file) {
      return QWebEnginePage::chooseFiles(mode, old_files, accepted_types);
    }
    const QString chosen = m_setup.choose_file(QWebEngineView::forPage(this), accepted_types);
    if (!chosen.isEmpty()) m_take_file(chosen);
    return {};
  }

 private:
  const WebHostSetup& m_setup;
  TakeFile m_take_file;
  PageReset m_page_reset;
  bool m_has_document = false;
};

// A view that hands a dropped local file to the native side instead of the page. The page has
// seen the drag enter (and shows its drop-target look), so it is told the drag left.
class AppView : public QWebEngineView {
 public:
  AppView(QWidget* parent, TakeFile take_file)
      : QWebEngineView(parent), m_take_file(std::move(take_file)) {}

 protected:
  void dropEvent(QDropEvent* event) override {
    const QString path = m_take_file ? first_local_file(event->mimeData()) : QString();
    if (path.isEmpty()) {
      QWebEngineView::dropEvent(event);
      return;
    }
    QDragLeaveEvent leave;
    QWebEngineView::dragLeaveEvent(&leave);
    event->acceptProposedAction();
    m_take_file(path);
  }

 private:
  static QString first_local_file(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) return url.toLocalFile();
    }
    return {};
  }

  TakeFile m_take_file;
};

// The engine's own menu (Back, Reload, View page source) means nothing in an application window;
// text fields keep the editing actions people expect on a right click.
void offer_edit_menu_only(QWebEngineView* view) {
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(view, &QWidget::customContextMenuRequested, view, [view](const QPoint& at) {
    const QWebEngineContextMenuRequest* request = view->lastContextMenuRequest();
    if (!request || !request->isContentEditable()) return;
    auto* menu = new QMenu(view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto action : {QWebEnginePage::Cut, QWebEnginePage::Copy, QWebEnginePage::Paste}) {
      menu->addAction(view->pageAction(action));
    }
    menu->addSeparator();
    menu->addAction(view->pageAction(QWebEnginePage::SelectAll));
    menu->popup(view->mapToGlobal(at));
  });
}

QUrl app_url(const QString& address) {
  return QUrl(QString("%1://%2/%3").arg(kScheme, kSchemeHost, address));
}

class Host : public WebHost {
 public:
  explicit Host(WebHostSetup setup) : m_setup(std::move(setup)) {}

  QWidget* create_view(QWidget* window, QObject* bridge, const QString& address, bool transparent,
                       TakeFile take_file, PageReset page_reset) override {
    auto* view = new AppView(window, take_file);
    auto* page = new AppPage(profile(), m_setup, std::move(take_file), std::move(page_reset), view);
    if (transparent) page->setBackgroundColor(Qt::transparent);
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("native"), bridge);
    page->setWebChannel(channel);
    view->setPage(page);
    offer_edit_menu_only(view);
    view->load(app_url(address));
    return view;
  }

  void navigate(QWidget* view, const QString& address) override {
    static_cast<AppView*>(view)->setUrl(app_url(address));
  }

 private:
  QWebEngineProfile* profile() {
    if (m_profile) return m_profile;
    m_profile = new QWebEngineProfile(QCoreApplication::instance());
    m_profile->installUrlSchemeHandler(kScheme, new SchemeHandler(m_setup, m_profile));
    QWebEngineScript links;
    links.setName(QStringLiteral("vantu-links"));
    links.setSourceCode(QString::fromUtf8(kLinksScript));
    links.setInjectionPoint(QWebEngineScript::DocumentCreation);
    links.setWorldId(QWebEngineScript::MainWorld);
    links.setRunsOnSubFrames(false);
    m_profile->scripts()->insert(links);
    return m_profile;
  }

  WebHostSetup m_setup;
  QWebEngineProfile* m_profile = nullptr;
};

void register_scheme() {
  QWebEngineUrlScheme scheme(kScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Neither LocalAccessAllowed nor LocalScheme (an origin of a local scheme may load file:// as
  // well): the pages get what they show through this scheme and the bridge, and never read the
  // file system themselves.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace
}  // namespace vantu::app

extern "C" Q_DECL_EXPORT vantu::app::WebHost* vantu_create_web_host(
    const vantu::app::WebHostSetup* setup) {
  vantu::app::register_scheme();
  return new vantu::app::Host(*setup);
}
