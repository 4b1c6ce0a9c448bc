/*
 * Shows a window first and builds its page view afterwards. The first paint and a delayed timer
 * from showEvent both queue create_view_once, as load_page may call it directly; whichever comes
 * first makes the view, and later calls return early. Until then m_view is null, so focus is
 * handed over only once it exists.
 */
#include "app/windows/app_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace vantu::app {
namespace {

// A window that is shown but never painted (off-screen, minimised) still gets its page.
constexpr int kLatestViewDelayMs = 100;

}  // namespace

AppWindow::AppWindow(NativeBridge* bridge, CreateView create_view, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), m_bridge(bridge), m_create_view(std::move(create_view)) {
  m_bridge->setParent(this);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void AppWindow::set_backdrop(QImage image) {
  m_backdrop = std::move(image);
  // Qt then skips erasing the background, which holds because paintEvent stretches the image over
  // the whole rect; a null image restores the erasing.
  setAttribute(Qt::WA_OpaquePaintEvent, !m_backdrop.isNull());
  update();
}

void AppWindow::bring_to_front() {
  show();
  // Clears only the minimised bit, so a maximised or full-screen window stays so.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
  if (m_view) m_view->setFocus();
}

void AppWindow::paintEvent(QPaintEvent* event) {
  if (!m_backdrop.isNull()) {
    QPainter painter(this);
    painter.drawImage(rect(), m_backdrop);
  }
  QWidget::paintEvent(event);
  if (!m_view) QTimer::singleShot(0, this, &AppWindow::create_view_once);
}

void AppWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_view) QTimer::singleShot(kLatestViewDelayMs, this, &AppWindow::create_view_once);
}

void AppWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  Q_EMIT hidden();
}

void AppWindow::closeEvent(QCloseEvent* event) {
  if (m_hide_on_close) {
    // An ignored close keeps WA_DeleteOnClose from destroying the window; hide() still emits
    // hidden.
    event->ignore();
    hide();
    return;
  }
  QWidget::closeEvent(event);
}

void AppWindow::create_view_once() {
  if (m_view || !m_create_view) return;
  m_view = m_create_view(this);
  // Releases whatever the factory captured.
  m_create_view = nullptr;
  layout()->addWidget(m_view);
  setFocusProxy(m_view);
  m_view->show();
  if (isActiveWindow()) m_view->setFocus();
}

}  // namespace vantu::app
