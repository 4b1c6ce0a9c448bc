#include "app/web/web_host.h"

#include <QLibrary>

#include "core/base/errors.h"
#include "core/base/paths.h"

namespace vantu::app {

WebHost& web_host(const WebHostSetup& setup) {
  static WebHost* host = nullptr;
  if (host) return *host;
  // The module stays loaded for the life of the process: views and pages live in its code.
  auto* library = new QLibrary(paths::beside_executable(kWebModuleFile));
  if (!library->load()) {
    const std::string reason = library->errorString().toStdString();
    delete library;
    throw Error("cannot load the web engine: " + reason);
  }
  const auto create = reinterpret_cast<CreateWebHost>(library->resolve(kWebHostEntry));
  if (!create) throw Error("cannot load the web engine: " + library->errorString().toStdString());
  host = create(&setup);
  return *host;
}

}  // namespace vantu::app
