// The documents window: a file dropped on it or chosen in its file chooser is read in the app,
// saved as a capture of kind "document", cleaned when cleaners are chosen, copied in the default
// format, and shown in a preview that switches format and version, cleans and copies again.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import "./documents.css";
import { CleanButton } from "../common/clean_button";
import { useCleaningController } from "../common/cleaning_controller";
import { nativeCleaning } from "../common/cleaning_port";
import { useEscapeFirst } from "../common/escape_first";
import { formatName, kFormats } from "../common/formats";
import { IconButton } from "../common/icon_button";
import { Icon } from "../common/icons";
import { KeyCaps } from "../common/key_caps";
import { failureText } from "../common/failures";
import type {
  Format,
  Settings,
  ReadingProgress,
  DocumentRecord,
  ChosenFile,
} from "../../bridge/records";
import { StateCard } from "../common/state_card";
import type { Version } from "../common/version_switch";
import { dragRegion, FloatingWindow } from "../common/window_frame";
import {
  kDocumentAccept,
  kindsSentence,
  documentErrorView,
  type ErrorView,
} from "./document_texts";
import { documentRecord } from "./document_record";
import { readDocumentFile, toFailure, type ReadingJob } from "./document_reading";
import { DocumentResult, type ShownPreview } from "./document_result";
import { ReadingView } from "./reading_view";

type Status =
  | { kind: "idle" }
  | { kind: "no-model" }
  | { kind: "working"; name: string; size: number; progress: ReadingProgress | null }
  | { kind: "done" }
  | { kind: "error"; view: ErrorView };

type Message = { tone: "ok" | "err"; text: string } | null;

const kCopiedMs = 1400;

export function DocumentsWindow({ bridge }: { bridge: Bridge }) {
  const [status, setStatus] = useState<Status>({ kind: "idle" });
  const [capture, setCapture] = useState<DocumentRecord | null>(null);
  const [format, setFormat] = useState<Format>("plain");
  const [version, setVersion] = useState<Version>("cleaned");
  const [message, setMessage] = useState<Message>(null);
  const [dragging, setDragging] = useState(false);
  const [copied, setCopied] = useState(0);
  const [settings, setSettings] = useState<Settings | null>(null);
  const [firstPreview, setFirstPreview] = useState<ShownPreview | null>(null);
  const [os, setOs] = useState("");
  const [ready, setReady] = useState(false);
  const reading = useRef<{ job: ReadingJob | null; cancelled: boolean } | null>(null);
  const copying = useRef(false);
  const chooser = useRef<HTMLInputElement>(null);
  const [port] = useState(() => nativeCleaning(bridge));
  const cleaner = useCleaningController(bridge, port, settings?.cleaners ?? []);

  useEffect(() => {
    Promise.all([
      bridge.invoke("app_info"),
      bridge.invoke("load_settings"),
      bridge.invoke("model_status"),
    ]).then(
      ([info, loaded, model]) => {
        setOs(info.os);
        setSettings(loaded);
        setFormat(loaded.defaultFormat);
        setReady(true);
        if (model.state !== "ready") setStatus({ kind: "no-model" });
      },
      (failure) =>
        setStatus({
          kind: "error",
          view: { headline: "Couldn't start", sentence: failureText(failure) },
        }),
    );
    // Closing the window stops a reading under way.
    return () => {
      if (reading.current) {
        reading.current.cancelled = true;
        reading.current.job?.cancel();
      }
    };
  }, [bridge]);

  const shownVersion: Version = capture?.cleaned ? version : "original";

  const copy = useCallback(
    async (record: DocumentRecord, copyVersion: Version, copyFormat: Format) => {
      if (copying.current) return;
      copying.current = true;
      try {
        const result = await bridge.invoke("copy_captures", {
          ids: [record.id],
          format: copyFormat,
          version: copyVersion,
        });
        if (!result.copied) {
          setMessage({ tone: "err", text: result.message });
          return;
        }
        const cleaned = copyVersion === "cleaned" && record.cleaned !== null;
        setMessage({
          tone: "ok",
          text: `${cleaned ? "Cleaned and copied as " : "Copied as "}${formatName(copyFormat)}`,
        });
        setCopied((count) => count + 1);
      } catch (failure) {
        setMessage({ tone: "err", text: failureText(failure) });
      } finally {
        copying.current = false;
      }
    },
    [bridge],
  );

  const reset = useCallback(() => {
    if (reading.current) {
      reading.current.cancelled = true;
      reading.current.job?.cancel();
      reading.current = null;
    }
    cleaner.stop();
    setCapture(null);
    setMessage(null);
    setStatus({ kind: "idle" });
  }, [cleaner]);

  const read = useCallback(
    async (file: ChosenFile) => {
      if (!ready || status.kind === "working") return;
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
        setMessage(null);
        cleaner.setError(null);
        setStatus({ kind: "working", name: file.name, size: file.size, progress: null });
        run.job = readDocumentFile(bridge, file, (progress) => {
          if (!run.cancelled)
            setStatus({ kind: "working", name: file.name, size: file.size, progress });
        });
        await run.job.result;
        if (run.cancelled) return;
        // The document stays on the native side: it is saved by the reading's id, in the default
        // format of the settings as they are now, and the answer brings what the window shows.
        // The settings are loaded again beside it for the cleaners.
        const [latest, { capture: saved, preview }] = await Promise.all([
          bridge.invoke("load_settings"),
          bridge.invoke("save_document", { jobId: run.job.id }),
        ]);
        setSettings(latest);
        void bridge.emit("captures-changed").catch(() => {});
        reading.current = null;
        setFormat(preview.format);
        setCapture(saved);
        setFirstPreview({
          capture: saved,
          format: preview.format,
          version: "original",
          rendered: preview,
        });
        setStatus({ kind: "done" });
        let shown = saved;
        if (cleaner.active.length > 0) {
          const cleaned = await cleaner.run(saved);
          if (!cleaned) return;
          shown = documentRecord(cleaned);
          setCapture(shown);
          setVersion("cleaned");
        }
        await copy(shown, "cleaned", preview.format);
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
    [bridge, ready, status.kind, cleaner, copy],
  );

  // One subscription for the window's life: a file chosen while it re-subscribed would be lost.
  const latestRead = useRef(read);
  latestRead.current = read;
  useEffect(() => {
    let stop: (() => void) | null = null;
    let gone = false;
    bridge
      .listen("file-chosen", ({ payload }) => {
        setDragging(false);
        if (payload) void latestRead.current(payload);
      })
      .then(
        (unlisten) => (gone ? unlisten() : (stop = unlisten)),
        () => {},
      );
    return () => {
      gone = true;
      stop?.();
    };
  }, [bridge]);

  const openChooser = useCallback(() => {
    const input = chooser.current;
    if (!input) return;
    // Cleared first, so choosing the same file again is a new choice.
    input.value = "";
    input.click();
  }, []);

  const cleanAgain = useCallback(async () => {
    if (!capture) return;
    const cleaned = await cleaner.run(capture);
    if (!cleaned) return;
    setCapture(documentRecord(cleaned));
    setVersion("cleaned");
    setMessage({
      tone: "ok",
      text: cleaned.cleaned ? "Cleaned. Ready to copy" : "Showing the original",
    });
  }, [capture, cleaner]);

  const tryAgain = useCallback(async () => {
    if (!capture) return;
    const cleaned = await cleaner.run(capture);
    if (!cleaned) return;
    const shown = documentRecord(cleaned);
    setCapture(shown);
    setVersion("cleaned");
    await copy(shown, "cleaned", format);
  }, [capture, cleaner, copy, format]);

  const copyOriginal = useCallback(() => {
    if (!capture) return;
    cleaner.setError(null);
    setVersion("original");
    void copy(capture, "original", format);
  }, [capture, cleaner, copy, format]);

  const close = useCallback(
    () => void bridge.invoke("close_window", { label: "documents" }).catch(() => {}),
    [bridge],
  );

  const working = status.kind === "working";
  const done = status.kind === "done";
  const cleaning = cleaner.cleaning !== null;

  useEscapeFirst(true, () => (working ? reset() : close()));

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const command = event.ctrlKey || event.metaKey;
      const key = event.key.toLowerCase();
      if (command && key === "o") {
        event.preventDefault();
        openChooser();
        return;
      }
      if (!done || cleaning || !capture) return;
      const selected = window.getSelection();
      if (command && key === "c" && (!selected || selected.isCollapsed)) {
        event.preventDefault();
        void copy(capture, shownVersion, format);
      } else if (!command && !event.altKey && /^[1-4]$/.test(event.key)) {
        const target = event.target as HTMLElement | null;
        if (target && (target.tagName === "INPUT" || target.tagName === "TEXTAREA")) return;
        setFormat(kFormats[Number(event.key) - 1]);
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [done, cleaning, capture, copy, shownVersion, format, openChooser]);

  const chip = cleaning ? (
    <span class="chip">
      <span class="spinner" aria-hidden="true" /> Cleaning
    </span>
  ) : working ? (
    <span class="chip">
      <span class="spinner" aria-hidden="true" /> Reading
    </span>
  ) : message ? (
    <span class={`chip chip-${message.tone}`} role={message.tone === "err" ? "alert" : "status"}>
      <Icon name={message.tone === "ok" ? "check" : "alert"} /> {message.text}
    </span>
  ) : (
    <span class="chip">Documents</span>
  );

  return (
    <FloatingWindow label="Documents">
      <div
        class={`documents${dragging ? " drop-target" : ""}`}
        onDragEnter={(event) => {
          if (!event.dataTransfer?.types.includes("Files")) return;
          event.preventDefault();
          setDragging(true);
        }}
        onDragOver={(event) => {
          if (!event.dataTransfer?.types.includes("Files")) return;
          event.preventDefault();
          event.dataTransfer.dropEffect = "copy";
        }}
        onDragLeave={(event) => {
          const into = event.relatedTarget as Node | null;
          if (!into || !event.currentTarget.contains(into)) setDragging(false);
        }}
        onDrop={(event) => {
          // The app takes dropped files itself and sends their path; the page reads no bytes.
          event.preventDefault();
          setDragging(false);
        }}
      >
        <header class="window-header" onMouseDown={dragRegion(bridge, "documents")}>
          {chip}
          <div class="window-header-actions">
            <CleanButton
              chosen={cleaner.chosen}
              onChange={cleaner.choose}
              disabled={cleaning || working}
              onApply={
                done && capture && cleaner.stale(capture) ? () => void cleanAgain() : undefined
              }
              applyLabel={cleaner.active.length > 0 ? "Clean this document" : "Show the original"}
            />
            {done && capture && (
              <>
                <IconButton icon="plus" label="Read another document" onClick={reset} />
                <IconButton
                  icon="stack"
                  label="Show in Captures"
                  onClick={() =>
                    void bridge
                      .invoke("open_main", { route: `timeline?select=${capture.id}` })
                      .catch((failure) => setMessage({ tone: "err", text: failureText(failure) }))
                  }
                />
              </>
            )}
            <IconButton icon="close" label="Close" onClick={close} />
          </div>
        </header>
        <input
          ref={chooser}
          class="visually-hidden"
          type="file"
          accept={kDocumentAccept}
          tabIndex={-1}
          aria-hidden="true"
        />
        <div class="window-body">
          {status.kind === "idle" && (
            <div class="drop-area" onMouseDown={dragRegion(bridge, "documents")}>
              <button type="button" class="drop-button" onClick={openChooser}>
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
          )}
          {status.kind === "no-model" && (
            <StateCard
              role="alert"
              icon="download"
              headline="One more step"
              sentence="Vantu needs its reading model before it can read documents. It's a one-time download that runs on this device."
              action={{
                label: "Set it up",
                onClick: () =>
                  void bridge
                    .invoke("open_main", { route: "welcome" })
                    .then(close)
                    .catch(() => {}),
              }}
            />
          )}
          {status.kind === "working" && (
            <ReadingView
              name={status.name}
              size={status.size}
              progress={status.progress}
              onStop={reset}
            />
          )}
          {status.kind === "error" && (
            <StateCard
              role="alert"
              headline={status.view.headline}
              sentence={status.view.sentence}
              action={{
                label: "Choose another file",
                onClick: () => {
                  setStatus({ kind: "idle" });
                  openChooser();
                },
              }}
            >
              <button type="button" class="btn" onClick={() => setStatus({ kind: "idle" })}>
                Back
              </button>
            </StateCard>
          )}
          {status.kind === "done" && capture && (
            <DocumentResult
              bridge={bridge}
              capture={capture}
              firstPreview={firstPreview}
              format={format}
              version={shownVersion}
              os={os}
              copied={copied}
              cleaning={cleaner.cleaning}
              cleaningError={cleaner.error}
              onFormat={setFormat}
              onVersion={setVersion}
              onCopy={() => void copy(capture, shownVersion, format)}
              onStopCleaning={cleaner.stop}
              onTryAgain={() => void tryAgain()}
              onCopyOriginal={copyOriginal}
              copiedMs={kCopiedMs}
            />
          )}
        </div>
      </div>
    </FloatingWindow>
  );
}
