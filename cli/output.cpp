/*
 * Writes results by length and not through a format, so percent signs and NUL characters in them
 * pass through unchanged.
 */
#include "cli/output.h"

#include <cstdio>

namespace vantu::cli {

void print_line(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

void print_line(const QString& text) { print_line(text.toStdString()); }

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

}  // namespace vantu::cli
