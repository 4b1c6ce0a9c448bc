// The documents window's header: the chip that says what the window does (reading, cleaning, the
// copy's outcome), the Clean button and, for a read document, "Read another document" and "Show in
// Captures".
import type { CleaningController } from "../common/cleaning_controller";
import { CleanButton } from "../common/clean_button";
import type { CopyMessage } from "../common/hooks";
import { IconButton } from "../common/icon_button";
import { Icon } from "../common/icons";
import type { DocumentRecord } from "../../bridge/records";

function Chip({
  cleaning,
  working,
  message,
}: {
  cleaning: boolean;
  working: boolean;
  message: CopyMessage;
}) {
  if (cleaning || working) {
    return (
      <span class="chip">
        <span class="spinner" aria-hidden="true" /> {cleaning ? "Cleaning" : "Reading"}
      </span>
    );
  }
  if (!message) return <span class="chip">Documents</span>;
  return (
    <span class={`chip chip-${message.tone}`} role={message.tone === "err" ? "alert" : "status"}>
      <Icon name={message.tone === "ok" ? "check" : "alert"} /> {message.text}
    </span>
  );
}

export function DocumentsHeader({
  cleaner,
  working,
  message,
  shown,
  onMouseDown,
  onCleanAgain,
  onReadAnother,
  onShowInCaptures,
  onClose,
}: {
  cleaner: CleaningController;
  working: boolean;
  message: CopyMessage;
  /** The document shown, once it is read. */
  shown: DocumentRecord | null;
  onMouseDown: (event: MouseEvent) => void;
  onCleanAgain: () => void;
  onReadAnother: () => void;
  onShowInCaptures: (id: number) => void;
  onClose: () => void;
}) {
  const cleaning = cleaner.cleaning !== null;
  return (
    <header class="window-header" onMouseDown={onMouseDown}>
      <Chip cleaning={cleaning} working={working} message={message} />
      <div class="window-header-actions">
        <CleanButton
          chosen={cleaner.chosen}
          onChange={cleaner.choose}
          disabled={cleaning || working}
          onApply={shown && cleaner.stale(shown) ? onCleanAgain : undefined}
          applyLabel={cleaner.active.length > 0 ? "Clean this document" : "Show the original"}
        />
        {shown && (
          <>
            <IconButton icon="plus" label="Read another document" onClick={onReadAnother} />
            <IconButton
              icon="stack"
              label="Show in Captures"
              onClick={() => onShowInCaptures(shown.id)}
            />
          </>
        )}
        <IconButton icon="close" label="Close" onClick={onClose} />
      </div>
    </header>
  );
}
