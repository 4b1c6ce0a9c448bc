// How an accelerator text ("Control+Shift+G") is shown: the platform's key labels, one per key.

const kMacOrder = [
  "Control",
  "Ctrl",
  "Alt",
  "Option",
  "Shift",
  "Command",
  "Cmd",
  "CommandOrControl",
  "CmdOrCtrl",
  "Super",
];

const kMacSymbols: Record<string, string> = {
  Command: "\u2318",
  Cmd: "\u2318",
  CommandOrControl: "\u2318",
  CmdOrCtrl: "\u2318",
  Super: "\u2318",
  Control: "\u2303",
  Ctrl: "\u2303",
  Alt: "\u2325",
  Option: "\u2325",
  Shift: "\u21e7",
  Enter: "\u21a9",
  Backspace: "\u232b",
  Delete: "\u2326",
  Tab: "\u21e5",
  Up: "\u2191",
  Down: "\u2193",
  Left: "\u2190",
  Right: "\u2192",
  Space: "Space",
  Escape: "Esc",
};

const kOtherLabels: Record<string, string> = {
  Command: "Win",
  Cmd: "Win",
  Super: "Win",
  CommandOrControl: "Ctrl",
  CmdOrCtrl: "Ctrl",
  Control: "Ctrl",
  Option: "Alt",
  Up: "\u2191",
  Down: "\u2193",
  Left: "\u2190",
  Right: "\u2192",
  Escape: "Esc",
};

/** The key labels of an accelerator on the given operating system, in the order to show them. */
export function displayAccelerator(accelerator: string, os: string): string[] {
  const pieces = accelerator
    .split("+")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
  if (os !== "macos") return pieces.map((piece) => kOtherLabels[piece] ?? piece);
  const key = pieces.slice(-1);
  // Unknown modifiers rank before the known ones; the sort is stable, so they keep their order.
  const rank = (piece: string) => kMacOrder.indexOf(piece);
  const modifiers = pieces.slice(0, -1).sort((a, b) => rank(a) - rank(b));
  return [...modifiers, ...key].map((piece) => kMacSymbols[piece] ?? piece);
}

/** The labels as one text: "⇧⌘G" on macOS, "Ctrl+Shift+G" elsewhere. */
export function acceleratorText(accelerator: string, os: string): string {
  return displayAccelerator(accelerator, os).join(os === "macos" ? "" : "+");
}
