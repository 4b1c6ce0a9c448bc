// The documents window's states around a read document: the drop area, the model-missing card and
// the card of a failed reading.
import { Icon } from "../common/icons";
import { KeyCaps } from "../common/key_caps";
import { StateCard } from "../common/state_card";
import { kindsSentence, type ErrorView } from "./document_texts";

export function DropArea({
  dragging,
  os,
  onMouseDown,
  onChoose,
}: {
  dragging: boolean;
  os: string;
  onMouseDown: (event: MouseEvent) => void;
  onChoose: () => void;
}) {
  return (
    <div class="drop-area" onMouseDown={onMouseDown}>
      <button type="button" class="drop-button" onClick={onChoose}>
        <span class="drop-picture" aria-hidden="true">
          <span class="sheet-back" />
          <span class="sheet-front">
            <Icon name="file" size={28} />
          </span>
        </span>
        <span class="drop-title">{dragging ? "Let go to read it" : "Drop a document"}</span>
        <span class="drop-subtitle muted">{kindsSentence()}</span>
        <span class="drop-choose">
          Choose a file <KeyCaps accelerator="CommandOrControl+O" os={os} />
        </span>
      </button>
      <p class="muted drop-note">
        Read on this device, page by page. Long files take a minute or two.
      </p>
    </div>
  );
}

export function NoModelCard({ onSetUp }: { onSetUp: () => void }) {
  return (
    <StateCard
      role="alert"
      icon="download"
      headline="One more step"
      sentence="Vantu needs its reading model before it can read documents. It's a one-time download that runs on this device."
      action={{ label: "Set it up", onClick: onSetUp }}
    />
  );
}

export function ReadingFailed({
  view,
  onChooseAnother,
  onBack,
}: {
  view: ErrorView;
  onChooseAnother: () => void;
  onBack: () => void;
}) {
  return (
    <StateCard
      role="alert"
      headline={view.headline}
      sentence={view.sentence}
      action={{ label: "Choose another file", onClick: onChooseAnother }}
    >
      <button type="button" class="btn" onClick={onBack}>
        Back
      </button>
    </StateCard>
  );
}
