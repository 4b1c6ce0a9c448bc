// The pieces of the result panel around its preview: the status chip, the title with the
// capture's time and words, the version bar, and the card of a capture that is not available.
import type { CaptureRecord } from "../../bridge/records";
import { Icon } from "../common/icons";
import { StateCard } from "../common/state_card";
import { VersionSwitch, type Version } from "../common/version_switch";
import { FloatingWindow } from "../common/window_frame";
import type { CopyMessage } from "../common/hooks";

function timeText(iso: string): string {
  const at = new Date(iso);
  return `${at.getHours()}:${String(at.getMinutes()).padStart(2, "0")}`;
}

export function StatusChip({ chip, cleaning }: { chip: CopyMessage; cleaning: boolean }) {
  if (cleaning) {
    return (
      <span class="chip" role="status">
        <span class="spinner" aria-hidden="true" /> Cleaning
      </span>
    );
  }
  if (!chip) {
    return (
      <span class="chip" role="status">
        Ready to copy
      </span>
    );
  }
  return (
    <span class={`chip chip-${chip.tone}`} role="status" title={chip.text}>
      <Icon name={chip.tone === "ok" ? "check" : "alert"} />
      {chip.text}
    </span>
  );
}

export function PanelTitle({
  capture,
  onMouseDown,
}: {
  capture: CaptureRecord;
  onMouseDown: (event: MouseEvent) => void;
}) {
  const words = capture.wordCount;
  return (
    <div class="panel-title" onMouseDown={onMouseDown}>
      <h1 class="panel-heading" title={capture.title}>
        {capture.title}
      </h1>
      <p class="panel-meta">
        {timeText(capture.createdAt)} · {words} {words === 1 ? "word" : "words"} · read on this
        device
      </p>
    </div>
  );
}

export function VersionBar({
  capture,
  version,
  onVersion,
}: {
  capture: CaptureRecord;
  version: Version;
  onVersion: (version: Version) => void;
}) {
  return (
    <div class="panel-version">
      <VersionSwitch value={version} onChange={onVersion} />
      {capture.cleanedSummary && (
        <span class="panel-summary" title={capture.cleanedSummary}>
          {capture.cleanedSummary}
        </span>
      )}
    </div>
  );
}

export function Unavailable({
  reason,
  onMouseDown,
  onClose,
}: {
  reason: string;
  onMouseDown: (event: MouseEvent) => void;
  onClose: () => void;
}) {
  return (
    <FloatingWindow label="Result">
      <div class="window-header" onMouseDown={onMouseDown} />
      <div class="window-body window-centre">
        <StateCard
          role="alert"
          headline="This capture isn't available"
          sentence={reason}
          action={{ label: "Close", onClick: onClose }}
        />
      </div>
    </FloatingWindow>
  );
}
