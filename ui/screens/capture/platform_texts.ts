// Texts that name the platform. The permission card was written for a system that asks before an
// app may read the screen; elsewhere it says the same in words true there.

export interface DeniedTexts {
  headline: string;
  sentence: string;
  action: string;
}

export function deniedTexts(os: string): DeniedTexts {
  if (os === "macos") {
    return {
      headline: "Allow Screen Recording",
      sentence:
        "macOS asks before any app can read the screen. Turn on Vantu in System Settings, then try again. What you capture stays on this Mac.",
      action: "Open System Settings",
    };
  }
  return {
    headline: "Allow Screen Capture",
    sentence:
      "Your desktop asks before any app can read the screen. Allow Vantu in your desktop's settings, then try again. What you capture stays on this computer.",
    action: "Open Settings",
  };
}
