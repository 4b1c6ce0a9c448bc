/*
 * Loads the HTTP module through a static kept for later calls and passes each transfer to its
 * entry point, which fills in `end`.
 */
#include "core/llm/http_get.h"

#include "core/base/lazy_library.h"

namespace vantu::llm {

HttpEnd http_get(const QUrl& url, std::uint64_t from, HttpReceiver& receiver,
                 const std::stop_token& stop) {
  static LazyLibrary module = LazyLibrary::module(kHttpModuleFile, "The HTTP client");
  HttpEnd end;
  module.function<HttpGet>(kHttpGetEntry)(url, from, receiver, stop, end);
  return end;
}

}  // namespace vantu::llm
