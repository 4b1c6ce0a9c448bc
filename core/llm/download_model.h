// Brings the model file described by the manifest into the model directory: streams it over HTTP
// into <file>.part, resumes an interrupted transfer where it stopped, makes up to three attempts,
// checks the SHA-256 digest, moves the file into place and writes the verified marker last. Only
// one download writes the partial file at a time, across processes too (the app and vantu-cli).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "core/base/json.h"
#include "core/llm/manifest.h"
#include "core/llm/model_status.h"

namespace vantu::llm {

// The payload of a "model-progress" event.
struct Progress {
  std::uint64_t received = 0;  // bytes held in the partial file; the manifest's size after it
  std::uint64_t total = 0;     // always the manifest's size
  std::string phase;           // "downloading", "verifying" or "ready"
};

// {"received","total","phase"} in that order.
json::Json to_json(const Progress& progress);

// A failed attempt, told before the wait that follows it.
struct AttemptFailure {
  int attempt = 0;   // 1, 2 or 3
  int attempts = 0;  // how many a call makes: 3
  std::string message;
  std::chrono::seconds wait{0};
};

struct DownloadOptions {
  Manifest manifest = llm::manifest();
  // Receives every progress event, on the thread that runs the download.
  std::function<void(const Progress&)> on_progress;
  // Receives every failed attempt that will be waited on, on the thread that runs the download,
  // so a caller can show why nothing arrives for a while.
  std::function<void(const AttemptFailure&)> on_attempt_failed;
  // Waits after a failed attempt (1, 2, then 4 seconds). Empty: sleeps, cut short by `stop`.
  std::function<void(std::chrono::seconds)> wait;
  // Abandons the transfer or the wait; the partial file is kept for the next call to resume.
  std::stop_token stop;
};

// The message of a call refused because another download (in this process or another) runs.
inline constexpr char kDownloadRunning[] = "A model download is already running.";
// The message of the StoppedError thrown when the download is abandoned through its stop token.
inline constexpr char kDownloadStoppedMessage[] = "The model download was stopped.";

// Downloads, verifies and installs the model; returns the status afterwards ("ready").
// The source is VANTU_MODEL_URL when set, else the manifest's url, read anew at each attempt.
// Throws Error with the message the user sees (kDownloadRunning at once when another download
// runs). Blocks; runs its own event loop on the calling thread, which must be the main thread of
// a QCoreApplication or a QThread.
ModelStatus download_model(const DownloadOptions& options = {});

}  // namespace vantu::llm
