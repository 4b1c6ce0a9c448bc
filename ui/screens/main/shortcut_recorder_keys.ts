// What a key press means to a shortcut recorder: recording a global shortcut turns presses into
// accelerator texts ("Control+Shift+G"); presses of modifiers alone only show what is held.

/** The parts of a keyboard event the recorder reads. */
export interface KeyPress {
  key: string;
  code: string;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const kModifierKeys = new Set(["Meta", "Control", "Alt", "Shift"]);

function heldModifiers(press: KeyPress): string[] {
  const held: string[] = [];
  if (press.metaKey) held.push("Command");
  if (press.ctrlKey) held.push("Control");
  if (press.altKey) held.push("Alt");
  if (press.shiftKey) held.push("Shift");
  return held;
}

function keyName(press: KeyPress): string {
  const physical = /^Key([A-Z])$/.exec(press.code) ?? /^Digit([0-9])$/.exec(press.code);
  // The physical key names letters and digits, so Shift+2 records "2", not "@".
  if (physical) return physical[1];
  if (press.key === " ") return "Space";
  return press.key.length === 1 ? press.key.toUpperCase() : press.key;
}

/**
 * The accelerator text of a press: the held modifiers (Command, Control, Alt, Shift) and the key;
 * null while the pressed key is itself a modifier. The text is not validated here.
 */
export function acceleratorFromKeys(press: KeyPress): string | null {
  if (kModifierKeys.has(press.key)) return null;
  return [...heldModifiers(press), keyName(press)].join("+");
}

/** What the recorder shows while only modifiers are held: "Control+Shift+…", or the prompt. */
export function heldText(press: KeyPress | null): string {
  if (!press) return "Type a shortcut";
  const held: string[] = [];
  if (press.ctrlKey) held.push("Control");
  if (press.altKey) held.push("Alt");
  if (press.shiftKey) held.push("Shift");
  if (press.metaKey) held.push("Command");
  return held.length ? `${held.join("+")}+…` : "Type a shortcut";
}

/** What a press does while recording. */
export type RecorderStep =
  | { kind: "cancel" }
  | { kind: "held"; text: string }
  | { kind: "accelerator"; accelerator: string };

export function recorderStep(press: KeyPress): RecorderStep {
  if (press.key === "Escape") return { kind: "cancel" };
  if (press.key === "Backspace" && !press.metaKey && !press.ctrlKey && !press.altKey)
    return { kind: "cancel" };
  const accelerator = acceleratorFromKeys(press);
  if (accelerator === null) return { kind: "held", text: heldText(press) };
  return { kind: "accelerator", accelerator };
}
