// The overlay's keys, listened to on the whole page for its life (a key pressed the moment the
// select state appears must not fall between two listeners): Escape closes the overlay in every
// state; while selecting, the arrows move the selection (resize it with Shift; 1 pixel with Alt),
// starting from the default rectangle, and Enter reads it.
import { useEffect, useRef } from "preact/hooks";
import { defaultRect, isArrowKey, stepped, type Rect } from "./selection";

export interface OverlayKeys {
  selecting: boolean;
  selection: Rect | null;
  setSelection: (rect: Rect) => void;
  read: (rect: Rect) => void;
  close: () => void;
}

export function useOverlayKeys(keys: OverlayKeys): void {
  const latest = useRef(keys);
  latest.current = keys;
  useEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      const now = latest.current;
      if (event.key === "Escape") {
        event.preventDefault();
        now.close();
        return;
      }
      if (!now.selecting) return;
      if (isArrowKey(event.key)) {
        event.preventDefault();
        const next = stepped(
          now.selection ?? defaultRect(window.innerWidth, window.innerHeight),
          event.key,
          event.shiftKey,
          event.altKey,
        );
        latest.current.selection = next;
        now.setSelection(next);
      } else if (event.key === "Enter" && now.selection) {
        event.preventDefault();
        now.read(now.selection);
      }
    }
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
