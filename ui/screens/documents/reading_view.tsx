// What the documents window shows while it reads: the file, the two steps with their details, the
// progress of the current step, the pages read by text recognition, and a way to stop.
import { Icon } from "../common/icons";
import { ProgressBar } from "../common/progress_bar";
import { formatFileSize, readingView, recognisedPagesNote } from "./document_texts";
import type { ReadingProgress } from "../../bridge/records";

export function ReadingView({
  name,
  size,
  progress,
  onStop,
}: {
  name: string;
  size: number;
  progress: ReadingProgress | null;
  onStop: () => void;
}) {
  const { steps, value } = readingView(progress);
  const note = recognisedPagesNote(progress?.ocrPages ?? 0);
  return (
    <div class="reading">
      <div class="file-card">
        <Icon name="file" size={20} />
        <span class="file-name" title={name}>
          {name}
        </span>
        <span class="file-size muted">{formatFileSize(size)}</span>
      </div>
      <ol class="reading-steps">
        {steps.map((step) => (
          <li key={step.label} class={`reading-step ${step.state}`}>
            <span class="step-dot" aria-hidden="true">
              {step.state === "done" && <Icon name="check" size={12} />}
              {step.state === "current" && <span class="spinner" />}
            </span>
            <span class="step-label">{step.label}</span>
            <span class="step-detail muted">{step.detail}</span>
          </li>
        ))}
      </ol>
      <ProgressBar value={value} label="Reading the document" />
      {note && <p class="muted reading-note">{note}</p>}
      <button type="button" class="btn" onClick={onStop}>
        Stop
      </button>
    </div>
  );
}
