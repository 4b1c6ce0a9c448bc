/*
 * Polls for a system tray until one appears or the patience runs out, and calls back only in the
 * second case.
 */
#include "app/tray/tray_host.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSystemTrayIcon>
#include <QTimer>

namespace vantu::app {
namespace {

constexpr std::chrono::milliseconds kPollInterval{250};

}  // namespace

void expect_tray_host(std::chrono::milliseconds patience, std::function<void()> missing) {
  if (QSystemTrayIcon::isSystemTrayAvailable()) return;
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(kPollInterval);
  QObject::connect(poll, &QTimer::timeout,
                   [poll, deadline = QDeadlineTimer(patience), missing = std::move(missing)] {
                     // The tray is asked again even on the tick that finds the deadline expired,
                     // so a host that came since the last tick still counts.
                     const bool found = QSystemTrayIcon::isSystemTrayAvailable();
                     if (!found && !deadline.hasExpired()) return;
                     poll->stop();
                     // Deletion is deferred because the timer's connection holds this lambda,
                     // whose captured callback is still used below.
                     poll->deleteLater();
                     if (!found) missing();
                   });
  poll->start();
}

}  // namespace vantu::app
