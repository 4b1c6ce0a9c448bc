// One window of the application: a top-level widget that hosts the web view of its page and the
// native bridge that page talks to. The page is created only once the window has painted, so a
// window appears at once even while the web engine starts. The capture overlay also paints the
// held screenshot itself, beneath its transparent page, so the user sees the frozen screen from the
// first frame on.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "app/bridge/native_bridge.h"

namespace vantu::app {

class AppWindow : public QWidget {
  Q_OBJECT

 public:
  using CreateView = std::function<QWidget*(AppWindow* window)>;

  // The window takes ownership of the bridge. `create_view` makes the page's view; it runs once,
  // after the first paint.
  AppWindow(NativeBridge* bridge, CreateView create_view, Qt::WindowFlags flags);

  NativeBridge* bridge() const { return m_bridge; }
  // The page's view, once made.
  QWidget* view() const { return m_view; }
  const QString& label() const { return m_bridge->label(); }

  // Makes the page's view now, also while the window is hidden (a window made ahead of need).
  void load_page() { create_view_once(); }

  // Paints this image (device pixels) under the page, scaled to the window.
  void set_backdrop(QImage image);

  // A close request hides the window instead of destroying it (the main window keeps its page).
  void set_hide_on_close(bool hide) { m_hide_on_close = hide; }
  bool hides_on_close() const { return m_hide_on_close; }

  // Shows the window, un-minimises it and gives it the focus.
  void bring_to_front();

 Q_SIGNALS:
  // The window left the screen: hidden, or closing.
  void hidden();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void create_view_once();

  NativeBridge* m_bridge;
  CreateView m_create_view;
  QWidget* m_view = nullptr;
  QImage m_backdrop;
  bool m_hide_on_close = false;
};

}  // namespace vantu::app
