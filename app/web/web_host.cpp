#include "app/web/web_host.h"

#include <QLibrary>
#include <memory>

#include "core/base/errors.h"
#include "core/base/paths.h"

namespace vantu::app {

WebHost& web_host(const WebHostSetup& setup) {
  // The module stays loaded for the life of the process: views and pages live in its code. The
  // library object is owned here for that life too; destroying it at exit does not unload.
  static std::unique_ptr<QLibrary> library;
  static WebHost* host = nullptr;
  if (host) return *host;
  auto loading = std::make_unique<QLibrary>(paths::helper(kWebModuleFile));
  if (!loading->load()) {
    throw Error("cannot load the web engine: " + loading->errorString().toStdString());
  }
  const auto create = reinterpret_cast<CreateWebHost>(loading->resolve(kWebHostEntry));
  if (!create) throw Error("cannot load the web engine: " + loading->errorString().toStdString());
  host = create(&setup);
  library = std::move(loading);
  return *host;
}

}  // namespace vantu::app
