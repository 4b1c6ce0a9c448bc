// The capture overlay: covers one display showing its frozen screenshot (the window paints it
// beneath this transparent page), lets the user drag or key in a rectangle, and runs the capture
// of that rectangle. Escape leaves from every state.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import { failureText } from "../common/failures";
import { useAppInfo } from "../common/hooks";
import {
  mapFailure,
  overlayMode,
  readSelection,
  type Failure,
  type OverlayMode,
} from "./capture_flow";
import { OverlayCard } from "./overlay_card";
import { SelectionDrawing } from "./overlay_drawing";
import { useOverlayKeys } from "./overlay_keys";
import { isTooSmall, spanned, type Point, type Rect } from "./selection";

type State =
  | { name: "checking" }
  | { name: "denied" }
  | { name: "no-model" }
  | { name: "select"; note: string | null }
  | { name: "working" }
  | { name: "error"; failure: Failure };

const kLabel =
  "Drag over the text to copy. Arrow keys move a selection, Shift with arrows resizes, Enter reads it, Escape cancels.";
const kTooSmall = "That area is too small. Drag a bit wider.";
const kNoEarlierArea = "No earlier area yet. Drag one now.";
const kOtherSize = "This display is a different size, so drag the area again.";

type OverlayBridge = Pick<Bridge, "invoke" | "startJob" | "emit" | "emit_to">;

const viewSize = () => ({ width: window.innerWidth, height: window.innerHeight });

// The state the overlay opens in: the permission card, the model card, selecting, or in "repeat"
// mode the last region read at once when it still fits.
async function opening(
  bridge: OverlayBridge,
  mode: OverlayMode,
  denied: boolean,
): Promise<State | { repeat: Rect }> {
  if (denied) return { name: "denied" };
  try {
    const model = await bridge.invoke("model_status");
    if (model.state !== "ready") return { name: "no-model" };
    if (mode !== "repeat") return { name: "select", note: null };
    const last = await bridge.invoke("read_repeat_region", viewSize());
    if (last.region && last.fits) {
      const { x, y, w, h } = last.region;
      return { repeat: { x, y, w, h } };
    }
    return { name: "select", note: last.region ? kOtherSize : kNoEarlierArea };
  } catch (failure) {
    const sentence = failureText(failure);
    return { name: "error", failure: { headline: "Couldn't see the screen", sentence } };
  }
}

export function Overlay({
  mode: modeText,
  denied,
  deniedReason = null,
  bridge,
}: {
  mode: string;
  denied: boolean;
  /** Why the desktop gave no screenshot, where it says: "unavailable" when it has no service. */
  deniedReason?: string | null;
  bridge: OverlayBridge;
}) {
  const mode = overlayMode(modeText);
  const os = useAppInfo(bridge)?.os ?? "linux";
  const [state, setState] = useState<State>({ name: "checking" });
  const [selection, setSelection] = useState<Rect | null>(null);
  const [pointer, setPointer] = useState<Point | null>(null);
  const [dragging, setDragging] = useState(false);
  const dragStart = useRef<Point | null>(null);
  const closed = useRef(false);

  const close = useCallback(() => {
    if (closed.current) return;
    closed.current = true;
    void bridge.invoke("close_overlay").catch(() => {});
  }, [bridge]);

  const read = useCallback(
    (rect: Rect) => {
      if (isTooSmall(rect)) {
        setSelection(null);
        setState({ name: "select", note: kTooSmall });
        return;
      }
      setState({ name: "working" });
      readSelection(bridge, mode, rect, viewSize()).catch((failure) =>
        setState({ name: "error", failure: mapFailure(failure) }),
      );
    },
    [bridge, mode],
  );

  useEffect(() => {
    let gone = false;
    void opening(bridge, mode, denied).then((next) => {
      if (gone) return;
      if ("repeat" in next) {
        setSelection(next.repeat);
        read(next.repeat);
      } else {
        setState(next);
      }
    });
    return () => {
      gone = true;
    };
  }, [bridge, denied, mode, read]);

  const selecting = state.name === "select";
  useOverlayKeys({
    selecting,
    selection,
    setSelection: (next) => {
      setSelection(next);
      setState({ name: "select", note: null });
    },
    read,
    close,
  });

  if (state.name === "checking") {
    return (
      <div class="overlay overlay-dim" role="application" aria-busy="true" aria-label={kLabel} />
    );
  }
  if (state.name === "denied" || state.name === "no-model" || state.name === "error") {
    return (
      <div class="overlay overlay-dim overlay-card-page">
        <div class="overlay-card" role="dialog" aria-modal="true" aria-label="Capture">
          <OverlayCard
            state={state}
            os={os}
            deniedReason={deniedReason}
            mode={mode}
            bridge={bridge}
            close={close}
          />
        </div>
      </div>
    );
  }

  return (
    <div
      class={selection ? "overlay" : "overlay overlay-dim"}
      role="application"
      aria-label={kLabel}
      onPointerDown={(event) => {
        if (!selecting || event.button !== 0) return;
        (event.currentTarget as Element).setPointerCapture?.(event.pointerId);
        const at = { x: event.clientX, y: event.clientY };
        dragStart.current = at;
        setDragging(true);
        setSelection({ x: at.x, y: at.y, w: 0, h: 0 });
        setState({ name: "select", note: null });
      }}
      onPointerMove={(event) => {
        if (!selecting) return;
        const at = { x: event.clientX, y: event.clientY };
        setPointer(at);
        if (dragStart.current) setSelection(spanned(dragStart.current, at));
      }}
      onPointerUp={(event) => {
        if (!dragStart.current) return;
        const rect = spanned(dragStart.current, { x: event.clientX, y: event.clientY });
        dragStart.current = null;
        setDragging(false);
        setSelection(rect);
        if (selecting) read(rect);
      }}
      onPointerLeave={() => setPointer(null)}
    >
      <SelectionDrawing
        selection={selection}
        pointer={pointer}
        working={state.name === "working"}
        dragging={dragging}
        note={state.name === "select" ? state.note : null}
        mode={mode}
        os={os}
      />
    </div>
  );
}
