// Texts that name the platform. The permission card was written for a system that asks before an
// app may read the screen; elsewhere it says the same in words true there. On Linux a Wayland
// desktop's portal refuses a screenshot, or has no screenshot service at all ("unavailable"), and
// there is no settings page to send the person to: the card offers another try.

export interface DeniedTexts {
  headline: string;
  sentence: string;
  action: string;
  /** What the action does: open the system's permission settings, or start the capture again. */
  does: "open_settings" | "try_again";
}

export function deniedTexts(os: string, reason: string | null = null): DeniedTexts {
  if (os === "macos") {
    return {
      headline: "Allow Screen Recording",
      sentence:
        "macOS asks before any app can read the screen. Turn on Vantu in System Settings, then try again. What you capture stays on this Mac.",
      action: "Open System Settings",
      does: "open_settings",
    };
  }
  if (reason === "unavailable") {
    return {
      headline: "No Screen Capture Here",
      sentence:
        "This desktop offers apps no way to read the screen. Install xdg-desktop-portal with your desktop's backend (gnome, kde or wlr), sign in again, then try again.",
      action: "Try again",
      does: "try_again",
    };
  }
  return {
    headline: "Allow Screen Capture",
    sentence:
      "Your desktop didn't let Vantu read the screen. Choose Allow when it asks, or allow screenshots for Vantu in its privacy settings, then try again. What you capture stays on this computer.",
    action: "Try again",
    does: "try_again",
  };
}
