/*
 * Runs clipboard writes on the application's thread and makes any other calling thread wait for
 * the result. Both overrides wrap their text in a closure for on_gui_thread, which calls it
 * directly or posts it to the event loop. A promise brings the outcome back, an exception
 * included, while the wait keeps checking the stop token.
 */
#include "app/gui_thread_clipboard.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <exception>
#include <future>
#include <memory>

#include "core/base/errors.h"

namespace vantu::app {
namespace {

constexpr std::chrono::milliseconds kStopCheck{20};

}  // namespace

GuiThreadClipboard::GuiThreadClipboard(store::Clipboard& gui_clipboard, std::stop_token stop)
    : m_clipboard(gui_clipboard), m_stop(std::move(stop)) {}

void GuiThreadClipboard::writeText(const QString& text) {
  on_gui_thread([&clipboard = m_clipboard, text] { clipboard.writeText(text); });
}

void GuiThreadClipboard::writeHtml(const QString& html, const QString& alternative) {
  on_gui_thread(
      [&clipboard = m_clipboard, html, alternative] { clipboard.writeHtml(html, alternative); });
}

void GuiThreadClipboard::on_gui_thread(std::function<void()> write) {
  QCoreApplication* app = QCoreApplication::instance();
  // Queuing from the GUI thread and then waiting would never end: the event loop that has to run
  // the write would be blocked here.
  if (QThread::currentThread() == app->thread()) {
    write();
    return;
  }
  // The write owns what it needs: a worker that gives up waiting leaves it safe to run later.
  auto outcome = std::make_shared<std::promise<std::exception_ptr>>();
  std::future<std::exception_ptr> done = outcome->get_future();
  QMetaObject::invokeMethod(
      app,
      [write = std::move(write), outcome] {
        try {
          write();
          outcome->set_value(nullptr);
        } catch (...) {
          outcome->set_value(std::current_exception());
        }
      },
      Qt::QueuedConnection);
  // Wakes at least every 20 ms or so to look at the stop token. A stop ends the wait only; the
  // queued write can still happen.
  while (done.wait_for(kStopCheck) != std::future_status::ready) {
    if (m_stop.stop_requested()) throw StoppedError();
  }
  if (const std::exception_ptr error = done.get()) std::rethrow_exception(error);
}

}  // namespace vantu::app
