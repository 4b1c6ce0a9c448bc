// The names of every event that crosses between the pages and the native side, in one place. The
// pages' typed map of the same events is ui/bridge/channel.ts; a test keeps the two lists equal.
#pragma once

namespace vantu::app::events {

// A main-window route for the window "main" (payload: the route text).
inline constexpr char kNavigate[] = "navigate";
// The collect shortcut, pressed while the window "collect" is open (payload: null).
inline constexpr char kCollectShortcut[] = "collect-shortcut";
// The model download's progress, to the page that started it (payload: the progress with
// "jobId").
inline constexpr char kModelProgress[] = "model-progress";
// One structured area for the window "collect", sent by the overlay page (payload: one part).
inline constexpr char kCollectRegion[] = "collect-region";
// Stored captures changed; lists reload (payload: null).
inline constexpr char kCapturesChanged[] = "captures-changed";
// Settings changed; windows read them afresh (payload: null).
inline constexpr char kSettingsChanged[] = "settings-changed";

// A cleaning job's progress, to the page that started it (payload: the progress with "jobId").
inline constexpr char kCleaningProgress[] = "cleaning-progress";

// What a capture's job is busy with, to the overlay that started it (payload: "stage" with
// "reading", "loading-model" or "laying-out", and "jobId").
inline constexpr char kCaptureProgress[] = "capture-progress";

// A document reading job's progress, to the page that started it (payload: the progress with
// "jobId").
inline constexpr char kReadingProgress[] = "reading-progress";
// A file dropped on or chosen in the documents window (payload: its path, name and size).
inline constexpr char kFileChosen[] = "file-chosen";
// Every window's colour scheme changed (payload: "light" or "dark").
inline constexpr char kAppearanceChanged[] = "appearance-changed";

inline constexpr const char* kAll[] = {kNavigate,         kCollectShortcut,  kModelProgress,
                                       kCollectRegion,    kCapturesChanged,  kSettingsChanged,
                                       kCleaningProgress, kCaptureProgress,  kReadingProgress,
                                       kFileChosen,       kAppearanceChanged};

}  // namespace vantu::app::events
