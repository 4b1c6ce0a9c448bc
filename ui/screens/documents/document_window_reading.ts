// The documents window's reading, from a chosen file to a document saved, cleaned when cleaners
// are chosen, and copied: what the window shows of it (its status, the document, its first
// preview), the reading's start and its stop.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import type { ChosenFile, DocumentRecord, Format, ReadingProgress } from "../../bridge/records";
import type { CleaningController } from "../common/cleaning_controller";
import type { CapturesCopy } from "../common/hooks";
import { documentRecord } from "./document_record";
import { readDocumentFile, toFailure, type ReadingJob } from "./document_reading";
import type { ShownPreview } from "./document_result";
import { documentErrorView, type ErrorView } from "./document_texts";

export type Status =
  | { kind: "idle" }
  | { kind: "no-model" }
  | { kind: "working"; name: string; size: number; progress: ReadingProgress | null }
  | { kind: "done" }
  | { kind: "error"; view: ErrorView };

/** What the window shows once a document is saved, and once it is cleaned. */
export interface ShownAs {
  saved: (format: Format) => void;
  cleaned: () => void;
}

export interface DocumentReading {
  status: Status;
  setStatus: (status: Status) => void;
  capture: DocumentRecord | null;
  setCapture: (capture: DocumentRecord) => void;
  firstPreview: ShownPreview | null;
  /** Reads a file unless a reading runs. */
  read: (file: ChosenFile, shown: ShownAs) => Promise<void>;
  /** Stops a reading under way and goes back to the drop area. */
  reset: () => void;
}

export function useDocumentReading(
  bridge: Pick<Bridge, "invoke" | "emit" | "listen" | "startJob">,
  cleaner: CleaningController,
  copier: CapturesCopy,
): DocumentReading {
  const [status, setStatus] = useState<Status>({ kind: "idle" });
  const [capture, setCapture] = useState<DocumentRecord | null>(null);
  const [firstPreview, setFirstPreview] = useState<ShownPreview | null>(null);
  const reading = useRef<{ job: ReadingJob | null; cancelled: boolean } | null>(null);

  const stop = useCallback(() => {
    if (!reading.current) return;
    reading.current.cancelled = true;
    reading.current.job?.cancel();
    reading.current = null;
  }, []);

  // Closing the window stops a reading under way.
  useEffect(() => stop, [stop]);

  const reset = useCallback(() => {
    stop();
    cleaner.stop();
    setCapture(null);
    copier.setMessage(null);
    setStatus({ kind: "idle" });
  }, [stop, cleaner, copier]);

  const read = useCallback(
    async (file: ChosenFile, shown: ShownAs) => {
      if (status.kind === "working") return;
      const run = { job: null as ReadingJob | null, cancelled: false };
      reading.current = run;
      try {
        const model = await bridge.invoke("model_status");
        if (model.state !== "ready") {
          reading.current = null;
          setStatus({ kind: "no-model" });
          return;
        }
        setCapture(null);
        copier.setMessage(null);
        cleaner.setError(null);
        setStatus({ kind: "working", name: file.name, size: file.size, progress: null });
        run.job = readDocumentFile(bridge, file, (progress) => {
          if (!run.cancelled)
            setStatus({ kind: "working", name: file.name, size: file.size, progress });
        });
        const { capture: saved, preview } = await run.job.result;
        if (run.cancelled) return;
        reading.current = null;
        void bridge.emit("captures-changed").catch(() => {});
        shown.saved(preview.format);
        setCapture(saved);
        setFirstPreview({
          capture: saved,
          format: preview.format,
          version: "original",
          rendered: preview,
        });
        setStatus({ kind: "done" });
        let copied = saved;
        if (cleaner.active.length > 0) {
          const cleaned = await cleaner.run(saved);
          if (!cleaned) return;
          copied = documentRecord(cleaned);
          setCapture(copied);
          shown.cleaned();
        }
        await copier.copy(copied, preview.format, "cleaned");
      } catch (rejection) {
        if (reading.current === run) reading.current = null;
        const failure = toFailure(rejection);
        if (run.cancelled || failure.code === "stopped") {
          if (!run.cancelled) setStatus({ kind: "idle" });
          return;
        }
        setStatus({ kind: "error", view: documentErrorView(failure) });
      }
    },
    [bridge, status.kind, cleaner, copier],
  );

  return { status, setStatus, capture, setCapture, firstPreview, read, reset };
}
