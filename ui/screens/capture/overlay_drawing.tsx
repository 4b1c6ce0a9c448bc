// What the overlay draws over the screenshot while selecting and reading: the guide lines at the
// pointer, the selection with its handles (a scanning line while it is read), the size pill (while
// it is read, what the reading is busy with) and the hint with its key caps.
import type { CaptureStage } from "../../bridge/records";
import { KeyCaps } from "../common/key_caps";
import { kStageTexts, type OverlayMode } from "./capture_flow";
import { pillPlace, sizeText, type Point, type Rect } from "./selection";

export function SelectionDrawing({
  selection,
  pointer,
  working,
  dragging,
  note,
  mode,
  os,
}: {
  selection: Rect | null;
  pointer: Point | null;
  /** The stage of the reading under way; null while selecting. */
  working: CaptureStage | null;
  dragging: boolean;
  note: string | null;
  mode: OverlayMode;
  os: string;
}) {
  return (
    <>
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
        <SizePill rect={selection} working={working} height={window.innerHeight} />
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
    </>
  );
}

function SizePill({
  rect,
  working,
  height,
}: {
  rect: Rect;
  working: CaptureStage | null;
  height: number;
}) {
  const place = pillPlace(rect, height);
  return (
    <div
      class="size-pill"
      role={working ? "status" : undefined}
      style={{ left: `${place.centreX}px`, top: `${place.top}px` }}
    >
      {working ? (
        <>
          <span class="spinner" aria-hidden="true" />
          {` ${kStageTexts[working]}`}
        </>
      ) : (
        sizeText(rect)
      )}
    </div>
  );
}
