// The line on standard error where a long vantu-cli command shows its progress: redrawn in place
// on a terminal, one line per step when standard error goes to a file or a pipe, so a log keeps
// every step. Not thread-safe.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace vantu::cli {

class ProgressLine {
 public:
  ProgressLine() : m_terminal(isatty(STDERR_FILENO) == 1) {}
  // A line left open would swallow the start of the message printed after it.
  ~ProgressLine() { end_line(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool on_terminal() const { return m_terminal; }

  // Shows the text over the last one on a terminal, as a line of its own otherwise.
  void draw(const std::string& text) {
    if (m_terminal) {
      std::fprintf(stderr, "\r\x1b[K%s", text.c_str());
      m_line_open = true;
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
    std::fflush(stderr);
  }

  // Ends the line being redrawn, so what is printed next starts on a line of its own.
  void end_line() {
    if (m_line_open) std::fputc('\n', stderr);
    m_line_open = false;
  }

 private:
  const bool m_terminal;
  bool m_line_open = false;
};

// "[#####-------------------------]": a bar 30 characters wide with `fraction` (0 to 1) filled.
inline std::string progress_bar(double fraction) {
  constexpr int kWidth = 30;
  const int filled = std::clamp(int(fraction * kWidth), 0, kWidth);
  return "[" + std::string(std::size_t(filled), '#') +
         std::string(std::size_t(kWidth - filled), '-') + "]";
}

}  // namespace vantu::cli
