// The frame of a floating window (panel, collect, documents): the window draws its own rounded
// look, and its header rows move the window, as a title bar would.
import type { ComponentChildren } from "preact";
import type { Bridge } from "../../bridge/bridge";

type MoveBridge = Pick<Bridge, "invoke">;

// Presses on controls inside a drag region keep their own meaning.
const kInteractive = "button, a, input, select, textarea, [role=tab], [role=switch], [tabindex]";

/** Mouse-down handler that hands a press on a header over to the window manager as a move. */
export function dragRegion(bridge: MoveBridge, label: string) {
  return (event: MouseEvent) => {
    if (event.button !== 0) return;
    if ((event.target as Element).closest(kInteractive)) return;
    event.preventDefault();
    void bridge.invoke("start_window_move", { label }).catch(() => {});
  };
}

export function FloatingWindow({
  label,
  children,
}: {
  label: string;
  children: ComponentChildren;
}) {
  return (
    <section class="floating-window" aria-label={label}>
      {children}
    </section>
  );
}
