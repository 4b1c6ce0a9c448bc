// The collect window's keys, unless the discard confirmation is open: Escape closes the window,
// Command-C or Control-C copies the session (not over selected text).
import { useWindowKeys } from "../common/hooks";

export interface CollectKeys {
  confirming: boolean;
  close: () => void;
  copyAll: () => void;
}

export function useCollectKeys(keys: CollectKeys): void {
  useWindowKeys((event) => {
    const { confirming, close, copyAll } = keys;
    if (confirming) return;
    if (event.key === "Escape") {
      event.preventDefault();
      close();
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c") {
      if ((window.getSelection()?.toString() ?? "") !== "") return;
      event.preventDefault();
      copyAll();
    }
  });
}
