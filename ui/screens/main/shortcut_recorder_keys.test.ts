import { describe, expect, it } from "vitest";
import {
  acceleratorFromKeys,
  heldText,
  recorderStep,
  type KeyPress,
} from "./shortcut_recorder_keys";

const press = (key: string, code: string, held: Partial<KeyPress> = {}): KeyPress => ({
  key,
  code,
  metaKey: false,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  ...held,
});

describe("acceleratorFromKeys", () => {
  it.each<[string, KeyPress, string | null]>([
    [
      "Command, Shift and G",
      press("G", "KeyG", { metaKey: true, shiftKey: true }),
      "Command+Shift+G",
    ],
    [
      "modifiers in Command, Control, Alt, Shift order",
      press("g", "KeyG", { shiftKey: true, altKey: true, ctrlKey: true, metaKey: true }),
      "Command+Control+Alt+Shift+G",
    ],
    [
      "the physical digit, not the shifted symbol",
      press("@", "Digit2", { ctrlKey: true, shiftKey: true }),
      "Control+Shift+2",
    ],
    ["the physical letter on another layout", press("ä", "KeyQ", { ctrlKey: true }), "Control+Q"],
    ["a produced space", press(" ", "Space", { ctrlKey: true }), "Control+Space"],
    ["a punctuation key", press(";", "Semicolon", { altKey: true }), "Alt+;"],
    ["a function key by its value", press("F13", "F13", { ctrlKey: true }), "Control+F13"],
    [
      "an arrow keeps its produced name (refused later)",
      press("ArrowUp", "ArrowUp", { ctrlKey: true }),
      "Control+ArrowUp",
    ],
    ["only Shift held", press("Shift", "ShiftLeft", { shiftKey: true }), null],
    ["only Control held", press("Control", "ControlLeft", { ctrlKey: true }), null],
  ])("%s", (_what, keys, expected) => {
    expect(acceleratorFromKeys(keys)).toBe(expected);
  });
});

describe("recorder", () => {
  it.each([
    ["Escape cancels", press("Escape", "Escape", { ctrlKey: true }), { kind: "cancel" }],
    [
      "Backspace alone cancels",
      press("Backspace", "Backspace", { shiftKey: true }),
      { kind: "cancel" },
    ],
    [
      "Control+Backspace records",
      press("Backspace", "Backspace", { ctrlKey: true }),
      { kind: "accelerator", accelerator: "Control+Backspace" },
    ],
    [
      "held modifiers show in Control, Alt, Shift, Command order",
      press("Meta", "MetaLeft", { metaKey: true, shiftKey: true, ctrlKey: true }),
      { kind: "held", text: "Control+Shift+Command+…" },
    ],
  ])("%s", (_what, keys, expected) => {
    expect(recorderStep(keys)).toEqual(expected);
  });

  it("prompts while nothing is held", () => {
    expect(heldText(null)).toBe("Type a shortcut");
  });
});
