#include "core/llm/sha256_file.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <QFile>
#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "core/base/errors.h"
#include "core/base/files.h"
#include "core/base/lazy_library.h"

namespace vantu::llm {
namespace {

// OpenSSL rather than QCryptographicHash: OpenSSL uses the processor's SHA extensions and hashes
// a model several times faster (bench/download/run measures both).
// Only the model download digests: the library is loaded with the first digest.
LazyLibrary& libcrypto() {
  static LazyLibrary library("crypto", 3);
  return library;
}
#define LIBCRYPTO(name) LAZY_CALL(libcrypto(), name)

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Closes the descriptor when the digest is done or has failed.
struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

}  // namespace

std::string sha256_file(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error(files::os_error_text(errno));
  const FileCloser closer{fd};
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  DigestContext context(LIBCRYPTO(EVP_MD_CTX_new)(), LIBCRYPTO(EVP_MD_CTX_free));
  if (!context ||
      LIBCRYPTO(EVP_DigestInit_ex)(context.get(), LIBCRYPTO(EVP_sha256)(), nullptr) != 1) {
    throw Error("cannot start a SHA-256 digest");
  }
  const auto digest_update = LIBCRYPTO(EVP_DigestUpdate);
  std::vector<unsigned char> block(kDigestBlockSize);
  for (;;) {
    const ssize_t count = ::read(fd, block.data(), block.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      throw Error(files::os_error_text(errno));
    }
    if (count == 0) break;
    digest_update(context.get(), block.data(), static_cast<std::size_t>(count));
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  LIBCRYPTO(EVP_DigestFinal_ex)(context.get(), digest.data(), &length);

  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0f];
  }
  return hex;
}

}  // namespace vantu::llm
