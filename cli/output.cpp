/*
 * Writes results by their length, so a NUL byte inside the text is kept, while a failure message
 * ends at its first NUL.
 */
#include "cli/output.h"

#include <cstdio>

namespace vantu::cli {

void print_line(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

void print_line(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stdout);
  std::fputc('\n', stdout);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

}  // namespace vantu::cli
