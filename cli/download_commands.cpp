// vantu-cli model download: fetches, verifies and installs the model like the app's setup
// screens, with its progress on standard error: a bar redrawn in place on a terminal, plain lines
// (one per percent and one per phase) when standard error goes to a file or a pipe. A failed
// attempt gets a line of its own with its reason and the wait before the next one, so a download
// that retries is never silent.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/progress_line.h"
#include "core/base/json.h"
#include "core/llm/download_model.h"

namespace vantu::cli {
namespace {

using Clock = std::chrono::steady_clock;

// The speed is averaged over the last few seconds, so it follows the network without jitter.
constexpr auto kSpeedWindow = std::chrono::seconds(5);

std::string format_bytes(double bytes) {
  char text[32];
  if (bytes >= 1e9) {
    std::snprintf(text, sizeof text, "%.2f GB", bytes / 1e9);
  } else if (bytes >= 1e6) {
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.0f kB", bytes / 1e3);
  }
  return text;
}

class ProgressView {
 public:
  void show(const llm::Progress& p) {
    if (p.phase == "downloading") {
      show_downloading(p);
    } else if (p.phase == "verifying") {
      m_line.draw(m_line.on_terminal() ? "Checking the download..." : "verifying");
    } else {
      m_line.draw(m_line.on_terminal() ? "The model is ready." : "ready");
      m_line.end_line();
    }
  }

  void show(const llm::AttemptFailure& f) {
    m_line.end_line();
    std::fprintf(stderr, "attempt %d of %d failed: %s; waiting %lld s\n", f.attempt, f.attempts,
                 f.message.c_str(), static_cast<long long>(f.wait.count()));
    std::fflush(stderr);
    // The next attempt's progress starts on a line of its own, also without a terminal.
    m_last_percent = -1;
  }

 private:
  void show_downloading(const llm::Progress& p) {
    const auto now = Clock::now();
    m_samples.push_back({now, p.received});
    while (now - m_samples.front().time > kSpeedWindow) m_samples.pop_front();
    const double fraction = p.total ? std::min(1.0, double(p.received) / double(p.total)) : 0.0;
    const int percent = int(std::lround(fraction * 100));
    if (!m_line.on_terminal() && percent == m_last_percent) return;
    m_last_percent = percent;

    std::string speed = "";
    const auto& oldest = m_samples.front();
    const double seconds = std::chrono::duration<double>(now - oldest.time).count();
    if (seconds > 0 && p.received >= oldest.received) {
      speed = format_bytes(double(p.received - oldest.received) / seconds) + "/s";
    }
    const std::string amounts = format_bytes(double(p.received)) + " of " +
                                format_bytes(double(p.total)) + (speed.empty() ? "" : ", " + speed);
    if (m_line.on_terminal()) {
      m_line.draw(progress_bar(fraction) + " " + std::to_string(percent) + "%  " + amounts);
    } else {
      m_line.draw("downloading " + std::to_string(percent) + "% (" + amounts + ")");
    }
  }

  struct Sample {
    Clock::time_point time;
    std::uint64_t received;
  };

  ProgressLine m_line;
  int m_last_percent = -1;
  std::deque<Sample> m_samples;
};

}  // namespace

int model_download_command(const QStringList& args) {
  expect_no_arguments(args);
  llm::ModelStatus status;
  {
    ProgressView view;
    llm::DownloadOptions options;
    options.on_progress = [&view](const llm::Progress& p) { view.show(p); };
    options.on_attempt_failed = [&view](const llm::AttemptFailure& f) { view.show(f); };
    status = llm::download_model(options);
  }
  print_line(json::dump(llm::to_json(status)));
  return 0;
}

}  // namespace vantu::cli
