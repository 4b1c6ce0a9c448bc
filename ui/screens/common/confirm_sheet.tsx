// The confirmation sheet: a modal question over a scrim. The cancel button takes the focus, and
// Escape or a press on the scrim cancels.
import { useEffect, useRef } from "preact/hooks";
import { useEscapeFirst } from "./escape_first";

export function ConfirmSheet({
  title,
  body,
  cancelLabel = "Cancel",
  confirmLabel,
  danger = false,
  onCancel,
  onConfirm,
}: {
  title: string;
  body: string;
  cancelLabel?: string;
  confirmLabel: string;
  danger?: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => cancel.current?.focus(), []);
  useEscapeFirst(true, onCancel);

  return (
    <div
      class="sheet-scrim"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <div
        class="sheet"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="sheet-title"
        aria-describedby="sheet-body"
      >
        <h2 id="sheet-title" class="sheet-title">
          {title}
        </h2>
        <p id="sheet-body" class="sheet-body">
          {body}
        </p>
        <div class="sheet-actions">
          <button ref={cancel} type="button" class="btn" onClick={onCancel}>
            {cancelLabel}
          </button>
          <button
            type="button"
            class={danger ? "btn btn-danger" : "btn btn-primary"}
            onClick={onConfirm}
          >
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
