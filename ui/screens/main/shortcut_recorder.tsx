// A recorder for one global shortcut: at rest it shows the shortcut as key caps; a click records
// the next combination pressed. While it records, the global shortcuts are paused so that pressing
// the current combination does not start a capture, and every key press stays in the recorder.
import { useRef, useState } from "preact/hooks";
import { KeyCaps } from "../common/key_caps";
import { recorderStep } from "./shortcut_recorder_keys";

export interface ShortcutRecorderProps {
  /** "Capture" or "Collect". */
  label: string;
  accelerator: string;
  os: string;
  /** Pauses the global shortcuts when recording starts. */
  onStart: () => void;
  /** The validation message of an accelerator, or null when it is valid. */
  validate: (accelerator: string) => Promise<string | null>;
  /** A valid accelerator was recorded. */
  onCommit: (accelerator: string) => void;
  /** Recording ended without a new accelerator: the last good pair is registered again. */
  onCancel: () => void;
}

export function ShortcutRecorder(props: ShortcutRecorderProps) {
  const { label, accelerator, os } = props;
  const [recording, setRecording] = useState(false);
  const [held, setHeld] = useState("Type a shortcut");
  const [error, setError] = useState<string | null>(null);
  // Whether this recording is still open: a press, a cancel and the blur that follows may race.
  const open = useRef(false);

  const start = () => {
    if (open.current) return;
    open.current = true;
    setError(null);
    setHeld("Type a shortcut");
    setRecording(true);
    props.onStart();
  };

  const end = (committed: string | null) => {
    if (!open.current) return;
    open.current = false;
    setRecording(false);
    if (committed === null) props.onCancel();
    else props.onCommit(committed);
  };

  const onKeyDown = async (event: KeyboardEvent) => {
    if (!open.current) return;
    event.preventDefault();
    event.stopPropagation();
    const step = recorderStep(event);
    if (step.kind === "cancel") {
      end(null);
      return;
    }
    if (step.kind === "held") {
      setHeld(step.text);
      return;
    }
    const message = await props.validate(step.accelerator);
    if (!open.current) return;
    if (message) {
      setError(message);
      setHeld("Type a shortcut");
      return;
    }
    end(step.accelerator);
  };

  const onKeyUp = (event: KeyboardEvent) => {
    if (!open.current) return;
    event.preventDefault();
    event.stopPropagation();
    if (!event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey) {
      setHeld("Type a shortcut");
    }
  };

  return (
    <div class="recorder">
      <button
        type="button"
        class={`recorder-button${recording ? " recording" : ""}`}
        aria-describedby={error ? `${label}-recorder-error` : undefined}
        onClick={start}
        onKeyDown={(event) => void onKeyDown(event)}
        onKeyUp={onKeyUp}
        onBlur={() => end(null)}
      >
        {/* The name is read from the content, so that it holds the visible key caps' words. */}
        <span class="visually-hidden">{label} shortcut: </span>
        {recording ? (
          <span class="recorder-held">{held}</span>
        ) : (
          <>
            <KeyCaps accelerator={accelerator} os={os} />
            <span class="visually-hidden">. Click to change.</span>
          </>
        )}
      </button>
      {error && (
        <p class="field-error" id={`${label}-recorder-error`} role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
