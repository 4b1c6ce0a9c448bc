// The overlay's keys, listened to on the whole page for its life (a key pressed the moment the
// select state appears must not fall between two listeners): Escape closes the overlay in every
// state; while selecting, the arrows move the selection (resize it with Shift; 1 pixel with Alt),
// starting from the default rectangle, and Enter reads it.
import { useWindowKeys } from "../common/hooks";
import { defaultRect, isArrowKey, stepped, type Rect } from "./selection";

export interface OverlayKeys {
  selecting: boolean;
  selection: Rect | null;
  setSelection: (rect: Rect) => void;
  read: (rect: Rect) => void;
  close: () => void;
}

export function useOverlayKeys(keys: OverlayKeys): void {
  useWindowKeys((event) => {
    if (event.key === "Escape") {
      event.preventDefault();
      keys.close();
      return;
    }
    if (!keys.selecting) return;
    if (isArrowKey(event.key)) {
      event.preventDefault();
      const next = stepped(
        keys.selection ?? defaultRect(window.innerWidth, window.innerHeight),
        event.key,
        event.shiftKey,
        event.altKey,
      );
      keys.selection = next;
      keys.setSelection(next);
    } else if (event.key === "Enter" && keys.selection) {
      event.preventDefault();
      keys.read(keys.selection);
    }
  });
}
