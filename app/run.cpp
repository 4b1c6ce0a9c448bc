#include "app/run.h"

#include <malloc.h>
#include <unistd.h>
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/launch_options.h"
#include "app/platform/platform.h"
#include "app/single_instance.h"
#include "app/system/app_icon.h"
#include "app/system/session_check.h"
#include "app/tray/tray_host.h"
#include "core/base/errors.h"
#include "core/base/paths.h"

namespace vantu::app {
namespace {

void set_default_env(const char* name, const char* value) {
  if (!qEnvironmentVariableIsSet(name)) qputenv(name, value);
}

// The web views draw in software: no GPU driver is loaded into the process (on a machine without
// one that would be a software rasteriser of tens of megabytes), the engine's renderer stays
// small, and the engine can be loaded long after start. The attribute must be set before the
// application object exists; with no OpenGL integration it costs nothing until a view is made.
void prepare_web_engine() {
  set_default_env("QT_XCB_GL_INTEGRATION", "none");
  set_default_env("QT_QUICK_BACKEND", "software");
  // Chromium refuses to start its sandbox as root.
  if (geteuid() == 0) set_default_env("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Screenshots and their encodings are blocks of megabytes allocated and freed on every capture.
// A fixed threshold keeps them in mappings of their own, handed back to the system when freed;
// glibc's sliding threshold would otherwise move them onto the heap after the first capture,
// where a long-running tray application keeps them for good.
constexpr int kMmapThreshold = 1 << 20;

// The application keeps no log: Qt's own warnings (the web engine reports its graphics set-up, for
// one) go nowhere.
void discard_message(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int run(int argc, char** argv) {
  const LaunchOptions options =
      read_launch_options(std::vector<std::string>(argv + 1, argv + argc));
  if (options.action == LaunchAction::Help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.action == LaunchAction::Version) {
    std::printf("vantu %s\n", VANTU_VERSION);
    return 0;
  }
  if (!options.problem.empty()) {
    std::fprintf(stderr, "%s\n\n%s", options.problem.c_str(), kUsage);
    return 2;
  }
  if (const std::optional<std::string> problem = graphical_session_problem()) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return 1;
  }
  if (const std::optional<QByteArray> platform = preferred_qt_platform(
          qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"))) {
    qputenv("QT_QPA_PLATFORM", *platform);
  }
  qInstallMessageHandler(discard_message);
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  prepare_web_engine();
  QApplication qt(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vantu"));
  QApplication::setApplicationVersion(QStringLiteral(VANTU_VERSION));
  QApplication::setDesktopFileName(QString::fromLatin1(paths::kDesktopId));
  QApplication::setWindowIcon(app_icon());
  // The application lives in the tray: closing its last window does not end it.
  QApplication::setQuitOnLastWindowClosed(false);

  std::unique_ptr<Application> app;
  try {
    app = std::make_unique<Application>();
    SingleInstance instance([&app](const QString& request) { app->on_request(request); });
    if (!instance.claim(QString::fromLatin1(request_word(options.action)))) return 0;
    app->build();
    expect_tray_host(kTrayHostPatience, [] {
      std::fprintf(stderr, "%s\n", kNoTrayHostMessage);
      QCoreApplication::exit(1);
    });
    QTimer::singleShot(0, [&app, request = QString::fromLatin1(request_word(options.action))] {
      app->engine->start();
      if (request != QLatin1String("open")) app->on_request(request);
    });
    const int status = QApplication::exec();
    app->commands.stop_tasks();
    return status;
  } catch (...) {
    std::fprintf(stderr, "error while building Vantu: %s\n",
                 message_of(std::current_exception()).c_str());
    return 1;
  }
}

}  // namespace vantu::app
