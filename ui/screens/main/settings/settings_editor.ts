// What every settings section edits through: the settings as the page shows them, a change shown
// at once, a change saved (and announced to the other windows), and the page's failure banner.
import type { Bridge } from "../../../bridge/bridge";
import type { Settings } from "../../../bridge/records";

export interface SettingsEditor {
  bridge: Bridge;
  settings: Settings;
  os: string;
  /** Shows a change at once, before or without saving it. */
  show: (change: Partial<Settings>) => void;
  /** Shows the value, saves it and says "settings-changed"; a failure goes to the banner. */
  change: <K extends keyof Settings>(key: K, value: Settings[K]) => Promise<void>;
  /** Saves the value without a word to the other windows; throws the failure. */
  save: (key: keyof Settings, value: unknown) => Promise<void>;
  /** Shows a failure in the page's banner, after an optional lead. */
  fail: (failure: unknown, lead?: string) => void;
}
