// The windows of the application, at most one per label, and the operations that open, close,
// move and resize them. Every window loads the one page, index.html, on the hash route of its
// kind; the main window is hidden rather than destroyed when closed, the collect and documents
// windows are reused while they exist, and the panel and the overlay are replaced, never reused.
// All functions run on the GUI thread.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "app/bridge/args.h"
#include "app/bridge/command_table.h"
#include "app/bridge/event_hub.h"
#include "app/handed_files.h"
#include "app/system/color_scheme.h"
#include "app/web/web_host.h"
#include "app/windows/app_window.h"

class QScreen;

namespace vantu::app {

inline constexpr char kMainLabel[] = "main";
inline constexpr char kOverlayLabel[] = "overlay";
inline constexpr char kPanelLabel[] = "panel";
inline constexpr char kCollectLabel[] = "collect";
inline constexpr char kDocumentsLabel[] = "documents";

// The route of a window made ahead of need: its page loads and waits for its real route.
inline constexpr char kWarmRoute[] = "index.html#/warm";
// How long after an overlay or a panel opens the next spares are made: late enough not to slow
// the page that just opened, early enough to be ready for the panel after a drag.
inline constexpr std::chrono::milliseconds kSpareDelay{800};
// How long the spares outlive the last overlay, panel or collect window. Captures come in bursts;
// between them an idle tray application should not hold two pages and their renderer processes
// (tens of MB).
inline constexpr std::chrono::milliseconds kSpareLifetime{30000};

class Windows : public EventHub {
 public:
  // Files dropped on a window or chosen in it are `handed` to its page. `spare_lifetime` is
  // kSpareLifetime but for tests.
  Windows(CommandTable& commands, HandedFiles& handed, WebHostSetup web_setup,
          std::chrono::milliseconds spare_lifetime = kSpareLifetime);
  ~Windows() override;

  // Shows the main window on a route ("timeline", "settings?error=…"): an existing one is shown,
  // un-minimised, focused and sent "navigate" with the route; otherwise it is created on
  // index.html#/main/<route>. Throws Error when the window cannot be created.
  void show_main(const QString& route);

  // Opens the result panel for a capture beside the selection made in the overlay, replacing an
  // open panel, then closes the overlay: it leaves the screen at once and its page is torn down a
  // moment later, so that the teardown does not hold up the panel. Throws Error when the panel
  // cannot be created (the overlay stays open).
  void show_panel(std::int64_t capture_id, const Rect& selection);

  // Brings the collect (or documents) window to the front, or creates it at the top right of the
  // primary display. Throws Error when it cannot be created.
  void open_collect();
  void open_documents();

  // Opens the capture overlay on `address`, covering `geometry` (logical units) of `screen`,
  // showing `backdrop` until its page draws. An open overlay must have been closed first. Throws
  // Error when the window cannot be created.
  //
  // The overlay and the panel are never reused, but they are made ahead of need: kSpareDelay after
  // one opens, a hidden overlay and a hidden panel are made with their pages loaded on kWarmRoute
  // (one of each at most), and the next of that kind takes the spare and gives its page the route,
  // so a capture after the first shows pages that have already started. Once no overlay, panel or
  // collect window has been open for `spare_lifetime`, the spares are destroyed and the next
  // capture makes its windows afresh, as the first did.
  void open_overlay(const QString& address, QScreen* screen, const QImage& backdrop);

  // Asks the window with that label to close; the close completes on the event loop. The main
  // window hides. Nothing happens without such a window.
  void close_window(const QString& label);
  // Moves the window's top-left corner, or sets its inner size, in logical units; nothing happens
  // without such a window.
  void move_window(const QString& label, double x, double y);
  void resize_window(const QString& label, double width, double height);
  // Lets the window manager move the window with the pointer, as when its title bar is dragged;
  // call while a mouse button is held. Nothing happens without such a window.
  void start_move(const QString& label);

  // Opens the main window's captures list with the message as a banner. Never fails; if the main
  // window cannot be shown the message is lost.
  void report_capture_error(const QString& message) noexcept;

  // Every window draws in this scheme from now on: pages that stand hear "appearance-changed",
  // pages that load later start in it (WebHostSetup::color_scheme).
  void set_color_scheme(ColorScheme scheme);
  ColorScheme color_scheme() const { return m_color_scheme; }

  bool is_open(const QString& label) const;
  AppWindow* window(const QString& label) const;

  // Hides an open overlay at once; true when one was visible. The desktop then needs a moment to
  // repaint what it covered before a new screenshot can be taken.
  bool hide_overlay();

  // Hides every visible window of the application that shows on `screen`, so that a screenshot of
  // it holds only what the user sees of other programs; true when any did. They come back when the
  // next overlay leaves the screen (open_overlay), or at once when no overlay opens
  // (step_back_in). The desktop needs a moment to repaint what they covered.
  bool step_out(const QScreen* screen);
  // Shows again the windows step_out hid that still exist.
  void step_back_in();

  void emit_all(const QString& event, const QString& payload_json) override;
  void emit_to(const QString& label, const QString& event, const QString& payload_json) override;

 private:
  // A window of the label's kind on a route, made but not registered under its label.
  AppWindow* make(const QString& label, const QString& route, bool hide_on_close);
  // make() and registered under its label.
  AppWindow* create(const QString& label, const QString& route, bool hide_on_close);
  // The spare of the label's kind given `route` and registered, or a new window when none waits.
  AppWindow* take_spare_or_create(const QString& label, const QString& route);
  void prepare_spares();
  // Destroys the spares, unless an overlay, a panel or the collect window is open: then they are
  // kept for another lifetime.
  void release_spares_when_quiet();
  void open_floating(const QString& label, double width, bool restore);

  CommandTable& m_commands;
  HandedFiles& m_handed;
  WebHostSetup m_web_setup;
  std::map<QString, QPointer<AppWindow>> m_windows;
  std::map<QString, QPointer<AppWindow>> m_spares;
  // Every window made that still exists, closing ones included: their bridges call into the
  // command table, so none may outlive this object.
  std::vector<QPointer<AppWindow>> m_made;
  // The windows that stepped out of the next screenshot.
  std::vector<QPointer<AppWindow>> m_stepped_out;
  QTimer m_spare_timer;
  QTimer m_spare_release_timer;
  ColorScheme m_color_scheme = ColorScheme::Light;
};

}  // namespace vantu::app
