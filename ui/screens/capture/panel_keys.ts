// The result panel's keys, on the whole window: Escape closes, Command-C or Control-C and Enter
// copy (not over selected text, a focused button or a running cleaning), Command-O or Control-O
// shows the capture in the main window, and the digits 1 to 4 choose the format.
import type { Format } from "../../bridge/records";
import { kFormats } from "../common/formats";
import { useWindowKeys } from "../common/hooks";

export interface PanelKeys {
  busy: boolean;
  close: () => void;
  copy: () => void;
  openInCaptures: () => void;
  setFormat: (format: Format) => void;
}

export function usePanelKeys(keys: PanelKeys): void {
  useWindowKeys((event) => {
    const { busy, close, copy, openInCaptures, setFormat } = keys;
    const command = event.ctrlKey || event.metaKey;
    if (event.key === "Escape") {
      event.preventDefault();
      close();
    } else if (command && event.key.toLowerCase() === "c") {
      if (busy || (window.getSelection()?.toString() ?? "") !== "") return;
      event.preventDefault();
      copy();
    } else if (command && event.key.toLowerCase() === "o") {
      event.preventDefault();
      openInCaptures();
    } else if (event.key === "Enter") {
      if (busy || (event.target as Element | null)?.closest?.("button")) return;
      event.preventDefault();
      copy();
    } else if (!command && /^[1-4]$/.test(event.key)) {
      setFormat(kFormats[Number(event.key) - 1]);
    }
  });
}
