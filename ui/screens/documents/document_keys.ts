// The documents window's keys: Command-O or Control-O chooses a file; for a read document that is
// not being cleaned, Command-C or Control-C copies it (not over selected text) and the digits 1 to
// 4 choose the format (not in a text field).
import type { Format } from "../../bridge/records";
import { kFormats } from "../common/formats";
import { useWindowKeys } from "../common/hooks";

export interface DocumentKeys {
  /** A read document is shown and no cleaning runs. */
  copyable: boolean;
  openChooser: () => void;
  copy: () => void;
  setFormat: (format: Format) => void;
}

export function useDocumentKeys(keys: DocumentKeys): void {
  useWindowKeys((event) => {
    const { copyable, openChooser, copy, setFormat } = keys;
    const command = event.ctrlKey || event.metaKey;
    const key = event.key.toLowerCase();
    if (command && key === "o") {
      event.preventDefault();
      openChooser();
      return;
    }
    if (!copyable) return;
    const selected = window.getSelection();
    if (command && key === "c" && (!selected || selected.isCollapsed)) {
      event.preventDefault();
      copy();
    } else if (!command && !event.altKey && /^[1-4]$/.test(event.key)) {
      const target = event.target as HTMLElement | null;
      if (target && (target.tagName === "INPUT" || target.tagName === "TEXTAREA")) return;
      setFormat(kFormats[Number(event.key) - 1]);
    }
  });
}
