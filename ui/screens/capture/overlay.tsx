// The capture overlay: covers one display showing its frozen screenshot (the window paints it
// beneath this transparent page), lets the user drag or key in a rectangle, and runs the capture
// of that rectangle. Escape leaves from every state.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import { KeyCaps } from "../common/key_caps";
import { failureText } from "../common/failures";
import { StateCard } from "../common/state_card";
import {
  mapFailure,
  overlayMode,
  readSelection,
  type Failure,
  type OverlayMode,
} from "./capture_flow";
import { deniedTexts } from "./platform_texts";
import {
  defaultRect,
  isArrowKey,
  isTooSmall,
  pillPlace,
  sizeText,
  spanned,
  stepped,
  type Point,
  type Rect,
} from "./selection";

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

function viewSize() {
  return { width: window.innerWidth, height: window.innerHeight };
}

export function Overlay({
  mode: modeText,
  denied,
  bridge,
}: {
  mode: string;
  denied: boolean;
  bridge: OverlayBridge;
}) {
  const mode = overlayMode(modeText);
  const [state, setState] = useState<State>({ name: "checking" });
  const [os, setOs] = useState("linux");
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
    async function start() {
      try {
        setOs((await bridge.invoke("app_info")).os);
      } catch {
        // The key caps fall back to this system's own labels.
      }
      if (denied) return setState({ name: "denied" });
      try {
        const model = await bridge.invoke("model_status");
        if (model.state !== "ready") return !gone && setState({ name: "no-model" });
        if (mode !== "repeat") return !gone && setState({ name: "select", note: null });
        const { width, height } = viewSize();
        const last = await bridge.invoke("read_repeat_region", { width, height });
        if (gone) return;
        if (last.region && last.fits) {
          const { x, y, w, h } = last.region;
          setSelection({ x, y, w, h });
          read({ x, y, w, h });
        } else {
          setState({ name: "select", note: last.region ? kOtherSize : kNoEarlierArea });
        }
      } catch (failure) {
        if (!gone) {
          setState({
            name: "error",
            failure: { headline: "Couldn't see the screen", sentence: failureText(failure) },
          });
        }
      }
    }
    void start();
    return () => {
      gone = true;
    };
  }, [bridge, denied, mode, read]);

  const selecting = state.name === "select";

  // One listener for the page's life, reading the latest state: a key pressed the moment the
  // select state appears must not fall between two listeners.
  const keys = useRef({ selecting, selection, read, close });
  keys.current = { selecting, selection, read, close };
  useEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      const now = keys.current;
      if (event.key === "Escape") {
        event.preventDefault();
        now.close();
        return;
      }
      if (!now.selecting) return;
      if (isArrowKey(event.key)) {
        event.preventDefault();
        const { width, height } = viewSize();
        const next = stepped(
          now.selection ?? defaultRect(width, height),
          event.key,
          event.shiftKey,
          event.altKey,
        );
        keys.current.selection = next;
        setSelection(next);
        setState({ name: "select", note: null });
      } else if (event.key === "Enter" && now.selection) {
        event.preventDefault();
        now.read(now.selection);
      }
    }
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  function onPointerDown(event: PointerEvent) {
    if (!selecting || event.button !== 0) return;
    (event.currentTarget as Element).setPointerCapture?.(event.pointerId);
    const at = { x: event.clientX, y: event.clientY };
    dragStart.current = at;
    setDragging(true);
    setSelection({ x: at.x, y: at.y, w: 0, h: 0 });
    setState({ name: "select", note: null });
  }

  function onPointerMove(event: PointerEvent) {
    if (!selecting) return;
    const at = { x: event.clientX, y: event.clientY };
    setPointer(at);
    if (dragStart.current) setSelection(spanned(dragStart.current, at));
  }

  function onPointerUp(event: PointerEvent) {
    if (!dragStart.current) return;
    const rect = spanned(dragStart.current, { x: event.clientX, y: event.clientY });
    dragStart.current = null;
    setDragging(false);
    setSelection(rect);
    if (selecting) read(rect);
  }

  if (state.name === "checking") {
    return (
      <div class="overlay overlay-dim" role="application" aria-busy="true" aria-label={kLabel} />
    );
  }
  if (state.name === "denied" || state.name === "no-model" || state.name === "error") {
    return (
      <div class="overlay overlay-dim overlay-card-page">
        <div class="overlay-card" role="dialog" aria-modal="true" aria-label="Capture">
          <OverlayCard state={state} os={os} mode={mode} bridge={bridge} close={close} />
        </div>
      </div>
    );
  }

  const working = state.name === "working";
  const note = state.name === "select" ? state.note : null;
  const { height } = viewSize();
  return (
    <div
      class={selection ? "overlay" : "overlay overlay-dim"}
      role="application"
      aria-label={kLabel}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerLeave={() => setPointer(null)}
    >
      {!selection && pointer && !working && (
        <>
          <span class="guide guide-v" style={{ left: `${pointer.x}px` }} />
          <span class="guide guide-h" style={{ top: `${pointer.y}px` }} />
        </>
      )}
      {selection && (
        <div
          class={working ? "selection selection-working" : "selection"}
          style={{
            left: `${selection.x}px`,
            top: `${selection.y}px`,
            width: `${selection.w}px`,
            height: `${selection.h}px`,
          }}
        >
          {working ? (
            <span class="scan" />
          ) : (
            ["tl", "tr", "bl", "br"].map((corner) => (
              <span key={corner} class={`handle handle-${corner}`} />
            ))
          )}
        </div>
      )}
      {selection && (selection.w > 0 || working) && (
        <SizePill rect={selection} working={working} height={height} />
      )}
      {!dragging && !working && (
        <div class={selection ? "hint hint-gone" : "hint"} role="status">
          <span>
            {note ??
              (mode === "collect"
                ? "Drag over an area to add it to the session"
                : "Drag over the text you want")}
          </span>
          <span class="hint-keys">
            <KeyCaps accelerator="Escape" os={os} variant="on-dark" />
            {" cancel"}
          </span>
        </div>
      )}
    </div>
  );
}

function SizePill({ rect, working, height }: { rect: Rect; working: boolean; height: number }) {
  const place = pillPlace(rect, height);
  return (
    <div class="size-pill" style={{ left: `${place.centreX}px`, top: `${place.top}px` }}>
      {working ? (
        <>
          <span class="spinner" aria-hidden="true" />
          {" Reading on this device"}
        </>
      ) : (
        sizeText(rect)
      )}
    </div>
  );
}

function OverlayCard({
  state,
  os,
  mode,
  bridge,
  close,
}: {
  state: { name: "denied" } | { name: "no-model" } | { name: "error"; failure: Failure };
  os: string;
  mode: OverlayMode;
  bridge: OverlayBridge;
  close: () => void;
}) {
  const notNow = (
    <button type="button" class="btn" onClick={close}>
      Not now
    </button>
  );
  if (state.name === "denied") {
    const texts = deniedTexts(os);
    return (
      <StateCard
        icon="shield"
        headline={texts.headline}
        sentence={texts.sentence}
        action={{
          label: texts.action,
          onClick: () => void bridge.invoke("open_screen_settings").catch(() => {}),
        }}
      >
        {notNow}
      </StateCard>
    );
  }
  if (state.name === "no-model") {
    return (
      <StateCard
        icon="download"
        headline="One more step"
        sentence="Vantu needs its reading model before it can capture. It's a one-time download that runs on this device."
        action={{
          label: "Set it up",
          onClick: () =>
            void bridge
              .invoke("open_main", { route: "welcome" })
              .catch(() => {})
              .finally(close),
        }}
      >
        {notNow}
      </StateCard>
    );
  }
  return (
    <StateCard
      role="alert"
      headline={state.failure.headline}
      sentence={state.failure.sentence}
      action={{
        label: "Try again",
        onClick: () =>
          void bridge
            .invoke("start_capture", { mode: mode === "repeat" ? "single" : mode })
            .catch(close),
      }}
    >
      <button type="button" class="btn" onClick={close}>
        Close
      </button>
    </StateCard>
  );
}
