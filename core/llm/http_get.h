// What the model download needs of an HTTP client: one GET of a file, from a byte on when a
// transfer is resumed, uncompressed, with the answer's status and announced length first and the
// body handed over piece by piece as it arrives, and a way to end it early. Qt Network does it,
// from a module of its own (vantu-net.so beside the executable) loaded with the first download:
// Qt Network brings a dozen libraries (Kerberos, proxy lookup, Brotli) whose loading every other
// command of vantu-cli would pay for at start.
#pragma once

#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace vantu::llm {

// The head of an answer. With no status no answer came, and `error` says why.
struct HttpHead {
  std::optional<int> status;
  std::optional<std::uint64_t> length;  // the body length the server announced
  std::string error;
};

// Takes what one transfer brings, on the thread that runs it.
class HttpReceiver {
 public:
  virtual ~HttpReceiver() = default;
  // Once, before any of the body (or when the transfer ends without one). False ends the
  // transfer; an answer with an error status ends by itself, any other is cut short.
  virtual bool begin(const HttpHead& head) = 0;
  // Each piece of the body, in order. False cuts the transfer short.
  virtual bool write(const char* data, std::size_t size) = 0;
};

// How a transfer ended: stopped through its token, or with the network layer's error, or
// (neither) with all of the body the network layer saw.
struct HttpEnd {
  bool stopped = false;
  std::string error;
};

// GETs `url` (http or https) asking for the bytes from `from` on when it is not 0. Blocks; runs
// its own event loop on the calling thread, which must be the main thread of a QCoreApplication
// or a QThread. A stop requested through `stop` ends the transfer as soon as the loop sees it.
// Throws Error "The HTTP client could not be loaded: …" when the module is missing or broken.
HttpEnd http_get(const QUrl& url, std::uint64_t from, HttpReceiver& receiver,
                 const std::stop_token& stop);

// What the module exports: http_get itself.
inline constexpr char kHttpModuleFile[] = "vantu-net.so";
inline constexpr char kHttpGetEntry[] = "vantu_http_get";
using HttpGet = void (*)(const QUrl& url, std::uint64_t from, HttpReceiver& receiver,
                         const std::stop_token& stop, HttpEnd& end);

}  // namespace vantu::llm
