#include "app/windows/windows.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/bridge/events.h"
#include "app/system/free_memory.h"
#include "app/windows/placement.h"
#include "core/base/errors.h"

namespace vantu::app {
namespace {

// How each kind of window looks. Sizes are inner sizes in logical units; an empty size is set by
// the caller (the overlay takes its display's).
struct Kind {
  const char* label;
  const char* title;
  QSize size;
  QSize minimum;
  bool resizable;
  bool frameless;
  bool on_top;
  bool floating;
  bool transparent_window;
  bool transparent_page;
  bool shadow;
  // Files dropped or chosen reach the page as the event "file-chosen" with their path.
  bool takes_files;
};

constexpr Kind kKinds[] = {
    {kMainLabel,
     "Vantu",
     {1000, 680},
     {760, 520},
     true,
     false,
     false,
     false,
     false,
     false,
     true,
     false},
    // The overlay window is opaque: it paints the screenshot itself beneath its transparent page.
    {kOverlayLabel, "Vantu capture", {}, {}, false, true, true, true, false, true, false, false},
    {kPanelLabel, "Vantu result", {420, 540}, {}, false, true, true, true, true, true, true, false},
    {kCollectLabel,
     "Vantu Collect",
     {360, 500},
     {},
     false,
     true,
     true,
     true,
     true,
     true,
     true,
     false},
    {kDocumentsLabel,
     "Vantu Documents",
     {440, 580},
     {},
     false,
     true,
     false,
     true,
     true,
     true,
     true,
     true},
};

// The payload of "file-chosen": {"path", "name", "size"}; the size is what the file holds now, or
// 0 when it cannot be read (reading it later reports why).
json::Json chosen_file(const QString& path) {
  const QFileInfo info(path);
  json::Json out;
  out["path"] = path.toStdString();
  out["name"] = info.fileName().toStdString();
  out["size"] = info.size();
  return out;
}

const Kind& kind_of(const QString& label) {
  for (const Kind& kind : kKinds) {
    if (label == QLatin1String(kind.label)) return kind;
  }
  throw Error("no window is labelled " + label.toStdString());
}

// Where spares are shown once, out of sight, before they are needed.
constexpr int kOffScreen = -32000;

// How long a replaced overlay's page outlives the panel that replaced it.
constexpr std::chrono::milliseconds kRetireDelay{1000};

}  // namespace

Windows::Windows(CommandTable& commands, HandedFiles& handed, WebHostSetup web_setup,
                 std::chrono::milliseconds spare_lifetime)
    : m_commands(commands), m_handed(handed), m_web_setup(std::move(web_setup)) {
  m_spare_timer.setSingleShot(true);
  m_spare_timer.setInterval(kSpareDelay);
  QObject::connect(&m_spare_timer, &QTimer::timeout, [this] { prepare_spares(); });
  m_spare_release_timer.setSingleShot(true);
  m_spare_release_timer.setInterval(spare_lifetime);
  QObject::connect(&m_spare_release_timer, &QTimer::timeout,
                   [this] { release_spares_when_quiet(); });
}

Windows::~Windows() {
  for (const QPointer<AppWindow>& window : m_made) delete window.data();
}

AppWindow* Windows::window(const QString& label) const {
  const auto it = m_windows.find(label);
  return it == m_windows.end() ? nullptr : it->second.data();
}

bool Windows::is_open(const QString& label) const { return window(label) != nullptr; }

AppWindow* Windows::create(const QString& label, const QString& route, bool hide_on_close) {
  AppWindow* window = make(label, route, hide_on_close);
  m_windows[label] = window;
  return window;
}

AppWindow* Windows::take_spare_or_create(const QString& label, const QString& route) {
  const auto spare = m_spares.find(label);
  if (spare == m_spares.end() || !spare->second) return create(label, route, false);
  AppWindow* window = spare->second.data();
  m_spares.erase(spare);
  m_windows[label] = window;
  web_host(m_web_setup).navigate(window->view(), route);
  return window;
}

void Windows::prepare_spares() {
  for (const char* label : {kOverlayLabel, kPanelLabel}) {
    QPointer<AppWindow>& spare = m_spares[label];
    if (spare) continue;
    try {
      spare = make(label, kWarmRoute, false);
      spare->load_page();
      // A window's first showing sets up its native window and drawing surfaces, which with a web
      // view inside costs tens of milliseconds; done now, off every screen, the spare later maps
      // as fast as a bare window.
      spare->move(kOffScreen, kOffScreen);
      spare->show();
      spare->hide();
    } catch (...) {
      // Without a spare the next window of this kind is made when it is needed, as the first was.
    }
  }
  m_spare_release_timer.start();
}

void Windows::release_spares_when_quiet() {
  // A collect session goes on with another overlay.
  if (is_open(kOverlayLabel) || is_open(kPanelLabel) || is_open(kCollectLabel)) {
    m_spare_release_timer.start();
    return;
  }
  for (auto& [label, spare] : m_spares) delete spare.data();
  m_spares.clear();
  // The engine finishes tearing the pages down on the event loop.
  QTimer::singleShot(0, [] { release_free_memory(); });
}

AppWindow* Windows::make(const QString& label, const QString& route, bool hide_on_close) {
  const Kind& kind = kind_of(label);
  WebHost& host = web_host(m_web_setup);
  Qt::WindowFlags flags = kind.floating ? Qt::Tool : Qt::Window;
  if (kind.frameless) flags |= Qt::FramelessWindowHint;
  if (kind.on_top) flags |= Qt::WindowStaysOnTopHint;
  if (!kind.shadow) flags |= Qt::NoDropShadowWindowHint;

  auto* bridge = new NativeBridge(label, m_commands, *this);
  const bool transparent = kind.transparent_page;
  TakeFile take_file;
  if (kind.takes_files) {
    take_file = [this, bridge](const QString& path) {
      m_handed.hand(bridge->owner(), path);
      bridge->deliver(QString::fromLatin1(events::kFileChosen),
                      QString::fromStdString(json::dump(chosen_file(path))));
    };
  }
  auto* window = new AppWindow(
      bridge,
      [&host, bridge, route, transparent, take_file](AppWindow* w) {
        return host.create_view(w, bridge, route, transparent, take_file,
                                [bridge] { bridge->abandon_jobs(); });
      },
      flags);
  window->setWindowTitle(QString::fromUtf8(kind.title));
  if (kind.transparent_window) window->setAttribute(Qt::WA_TranslucentBackground);
  if (!kind.size.isEmpty()) {
    if (kind.resizable) {
      window->resize(kind.size);
      window->setMinimumSize(kind.minimum);
    } else {
      window->setFixedSize(kind.size);
    }
  }
  window->set_hide_on_close(hide_on_close);
  std::erase_if(m_made, [](const QPointer<AppWindow>& made) { return made.isNull(); });
  m_made.emplace_back(window);
  return window;
}

void Windows::show_main(const QString& route) {
  if (AppWindow* main = window(kMainLabel)) {
    main->bring_to_front();
    main->bridge()->deliver(QString::fromLatin1(events::kNavigate),
                            QString::fromStdString(json::dump(route.toStdString())));
    return;
  }
  AppWindow* main = create(kMainLabel, "index.html#/main/" + route, true);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), main->size());
    frame.moveCenter(screen->availableGeometry().center());
    main->move(frame.topLeft());
  }
  main->bring_to_front();
}

void Windows::show_panel(std::int64_t capture_id, const Rect& selection) {
  std::optional<DisplayFrame> frame;
  if (const AppWindow* overlay = window(kOverlayLabel)) {
    frame =
        DisplayFrame{static_cast<double>(overlay->x()), static_cast<double>(overlay->y()),
                     static_cast<double>(overlay->width()), static_cast<double>(overlay->height())};
  }
  const QPointF place = panel_position(selection, frame);
  close_window(kPanelLabel);
  AppWindow* panel =
      take_spare_or_create(kPanelLabel, "index.html#/panel?id=" + QString::number(capture_id));
  panel->move(place.toPoint());
  panel->bring_to_front();
  if (AppWindow* overlay = window(kOverlayLabel)) {
    // Off the screen at once; the page goes a little later, when tearing it down no longer holds
    // up the panel's first calls.
    overlay->hide();
    m_windows.erase(kOverlayLabel);
    QTimer::singleShot(kRetireDelay, overlay, [overlay] { overlay->close(); });
  }
  m_spare_timer.start();
}

void Windows::open_floating(const QString& label, double width, bool restore) {
  if (AppWindow* existing = window(label)) {
    if (restore) {
      existing->bring_to_front();
    } else {
      existing->show();
      existing->raise();
      existing->activateWindow();
    }
    return;
  }
  std::optional<DisplayBounds> display;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect g = screen->geometry();
    const double f = screen->devicePixelRatio();
    display = DisplayBounds{g.x() * f, g.y() * f, g.width() * f, g.height() * f, f};
  }
  AppWindow* created = create(label, "index.html#/" + label, false);
  created->move(floating_position(display, width).toPoint());
  created->bring_to_front();
}

void Windows::open_collect() { open_floating(kCollectLabel, kCollectWidth, false); }

void Windows::open_documents() { open_floating(kDocumentsLabel, kDocumentsWidth, true); }

void Windows::open_overlay(const QString& address, QScreen* screen, const QImage& backdrop) {
  AppWindow* overlay = take_spare_or_create(kOverlayLabel, address);
  // The windows that stepped out of its screenshot come back once it leaves the screen.
  QObject::connect(overlay, &AppWindow::hidden, overlay, [this] { step_back_in(); });
  overlay->set_backdrop(backdrop);
  overlay->setScreen(screen);
  overlay->setGeometry(screen->geometry());
  overlay->showFullScreen();
  overlay->raise();
  overlay->activateWindow();
  m_spare_timer.start();
}

void Windows::close_window(const QString& label) {
  const auto it = m_windows.find(label);
  if (it == m_windows.end()) return;
  QPointer<AppWindow> target = it->second;
  // The label is free at once (a replacing window may take it); the close itself completes on
  // the event loop. The main window stays registered: closing only hides it.
  if (!target || !target->hides_on_close()) m_windows.erase(it);
  if (target) {
    QTimer::singleShot(0, target, [target] {
      if (target) target->close();
    });
  }
}

void Windows::move_window(const QString& label, double x, double y) {
  if (AppWindow* target = window(label)) target->move(qRound(x), qRound(y));
}

void Windows::resize_window(const QString& label, double width, double height) {
  AppWindow* target = window(label);
  if (!target) return;
  const QSize size(qRound(width), qRound(height));
  if (target->minimumSize() == target->maximumSize()) {
    target->setFixedSize(size);
  } else {
    target->resize(size);
  }
}

void Windows::start_move(const QString& label) {
  AppWindow* target = window(label);
  if (target && target->windowHandle()) target->windowHandle()->startSystemMove();
}

void Windows::report_capture_error(const QString& message) noexcept {
  try {
    show_main("timeline?error=" + percent_encode(message));
  } catch (...) {
    // The message is lost when the main window cannot be shown; there is nowhere else to put it.
  }
}

bool Windows::step_out(const QScreen* screen) {
  const QRect display = screen->geometry();
  bool any = false;
  for (const auto& [label, target] : m_windows) {
    if (!target || label == QLatin1String(kOverlayLabel) || !target->isVisible()) continue;
    // On Wayland a window's place is the compositor's; the display Qt says it shows on is known.
    const bool on_display = target->frameGeometry().intersects(display) ||
                            (target->windowHandle() && target->windowHandle()->screen() == screen);
    if (!on_display) continue;
    target->hide();
    m_stepped_out.emplace_back(target);
    any = true;
  }
  return any;
}

void Windows::step_back_in() {
  std::vector<QPointer<AppWindow>> back;
  back.swap(m_stepped_out);
  // A window closed meanwhile (the panel a new one replaced) stays gone: its label is free.
  for (const QPointer<AppWindow>& target : back) {
    if (target && window(target->label()) == target) target->show();
  }
}

bool Windows::hide_overlay() {
  AppWindow* overlay = window(kOverlayLabel);
  if (!overlay || !overlay->isVisible()) return false;
  overlay->hide();
  return true;
}

void Windows::set_color_scheme(ColorScheme scheme) {
  if (scheme == m_color_scheme) return;
  m_color_scheme = scheme;
  const QString payload =
      QString::fromStdString(json::dump(json::Json(std::string(scheme_name(scheme)))));
  // Spares too: their pages have loaded and would otherwise show the old scheme when taken.
  for (const QPointer<AppWindow>& made : m_made) {
    if (made) made->bridge()->deliver(QString::fromLatin1(events::kAppearanceChanged), payload);
  }
}

void Windows::emit_all(const QString& event, const QString& payload_json) {
  for (const auto& [label, target] : m_windows) {
    if (target) target->bridge()->deliver(event, payload_json);
  }
}

void Windows::emit_to(const QString& label, const QString& event, const QString& payload_json) {
  if (AppWindow* target = window(label)) target->bridge()->deliver(event, payload_json);
}

}  // namespace vantu::app
