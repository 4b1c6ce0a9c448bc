// What a screen shows in place of its preview while a capture is cleaned (the progress line, the
// bar and Stop) and after a cleaning failed (the failure, "Try again" and "Copy the original").
import type { ComponentChildren } from "preact";
import type { CleaningState } from "./cleaning_controller";
import { ProgressBar } from "./progress_bar";
import { StateCard } from "./state_card";

export function CleaningView({
  cleaning,
  error,
  note,
  className,
  onStop,
  onTryAgain,
  onCopyOriginal,
  children,
}: {
  cleaning: CleaningState | null;
  error: string | null;
  /** Under the bar: what happens meanwhile; none for no note. */
  note?: string;
  className: string;
  onStop: () => void;
  onTryAgain?: () => void;
  onCopyOriginal?: () => void;
  /** The preview, shown when nothing else is. */
  children?: ComponentChildren;
}) {
  if (cleaning) {
    return (
      <div class={className}>
        <p class="cleaning-line">
          <span class="spinner" aria-hidden="true" /> {cleaning.line}
        </p>
        <ProgressBar value={cleaning.value} label="Cleaning" />
        {note && <p class="muted">{note}</p>}
        <button type="button" class="btn" onClick={onStop}>
          Stop
        </button>
      </div>
    );
  }
  if (error !== null && onTryAgain && onCopyOriginal) {
    return (
      <StateCard
        role="alert"
        headline="Couldn't clean this"
        sentence={error}
        action={{ label: "Try again", onClick: onTryAgain }}
      >
        <button type="button" class="btn" onClick={onCopyOriginal}>
          Copy the original
        </button>
      </StateCard>
    );
  }
  return <>{children}</>;
}
