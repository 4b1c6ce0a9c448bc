// Escape for sheets and pop-overs: handled before every other key listener of the page and not
// passed on, so the window under a sheet does not close with it. The layer opened last wins.
import { useEffect, useRef } from "preact/hooks";

const layers: (() => void)[] = [];

function onKeyDown(event: KeyboardEvent) {
  if (event.key !== "Escape" || layers.length === 0) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  layers[layers.length - 1]();
}

/** While `active`, Escape runs `handler` and nothing else. */
export function useEscapeFirst(active: boolean, handler: () => void) {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    if (!active) return;
    const layer = () => latest.current();
    if (layers.length === 0) window.addEventListener("keydown", onKeyDown, true);
    layers.push(layer);
    return () => {
      layers.splice(layers.indexOf(layer), 1);
      if (layers.length === 0) window.removeEventListener("keydown", onKeyDown, true);
    };
  }, [active]);
}
