// The documents window: a file dropped on it or chosen in its file chooser is read, structured and
// saved as a capture of kind "document" in the app, cleaned when cleaners are chosen, copied in
// the default format, and shown in a preview that switches format and version, cleans and copies
// again.
import { useCallback, useEffect, useMemo, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import type { Format } from "../../bridge/records";
import "./documents.css";
import { useCleaningController } from "../common/cleaning_controller";
import { nativeCleaning } from "../common/cleaning_port";
import { useEscapeFirst } from "../common/escape_first";
import { failureText } from "../common/failures";
import { useAppInfo, useCaptureCopy, useEvent, useSettings } from "../common/hooks";
import type { Version } from "../common/version_switch";
import { dragRegion, FloatingWindow } from "../common/window_frame";
import { documentRecord } from "./document_record";
import { DocumentResult } from "./document_result";
import { DropArea, NoModelCard, ReadingFailed } from "./document_states";
import { useDocumentKeys } from "./document_keys";
import { useDocumentReading } from "./document_window_reading";
import { DocumentsHeader } from "./documents_header";
import { kDocumentAccept } from "./document_texts";
import { useDropTarget } from "./drop_target";
import { ReadingView } from "./reading_view";

export function DocumentsWindow({ bridge }: { bridge: Bridge }) {
  const os = useAppInfo(bridge)?.os ?? "";
  const { settings } = useSettings(bridge);
  const [format, setFormat] = useState<Format | null>(null);
  const [version, setVersion] = useState<Version>("cleaned");
  const chooser = useRef<HTMLInputElement>(null);
  const port = useMemo(() => nativeCleaning(bridge), [bridge]);
  const cleaner = useCleaningController(bridge, port, settings?.cleaners ?? []);
  const copier = useCaptureCopy(bridge);
  const drop = useDropTarget();
  const reading = useDocumentReading(bridge, cleaner, copier);
  const { status, setStatus, capture, setCapture } = reading;
  const shownFormat: Format = format ?? settings?.defaultFormat ?? "plain";
  const shownVersion: Version = capture?.cleaned ? version : "original";

  useEffect(() => {
    bridge.invoke("model_status").then(
      (model) => model.state !== "ready" && setStatus({ kind: "no-model" }),
      (failure) =>
        setStatus({
          kind: "error",
          view: { headline: "Couldn't start", sentence: failureText(failure) },
        }),
    );
  }, [bridge, setStatus]);

  useEvent(bridge, "file-chosen", (file) => {
    drop.setDragging(false);
    if (file && settings)
      void reading.read(file, { saved: setFormat, cleaned: () => setVersion("cleaned") });
  });

  const openChooser = useCallback(() => {
    const input = chooser.current;
    if (!input) return;
    // Cleared first, so choosing the same file again is a new choice.
    input.value = "";
    input.click();
  }, []);

  const copy = (version: Version) => capture && void copier.copy(capture, shownFormat, version);
  const clean = async (andCopy: boolean) => {
    if (!capture) return;
    const cleaned = await cleaner.run(capture);
    if (!cleaned) return;
    const shown = documentRecord(cleaned);
    setCapture(shown);
    setVersion("cleaned");
    if (andCopy) await copier.copy(shown, shownFormat, "cleaned");
    else
      copier.setMessage({
        tone: "ok",
        text: cleaned.cleaned ? "Cleaned. Ready to copy" : "Showing the original",
      });
  };
  const close = () => void bridge.invoke("close_window", { label: "documents" }).catch(() => {});
  const working = status.kind === "working";
  const done = status.kind === "done" && capture !== null;

  useEscapeFirst(true, () => (working ? reading.reset() : close()));
  useDocumentKeys({
    copyable: done && cleaner.cleaning === null,
    openChooser,
    copy: () => copy(shownVersion),
    setFormat,
  });

  const move = dragRegion(bridge, "documents");
  return (
    <FloatingWindow label="Documents">
      <div class={`documents${drop.dragging ? " drop-target" : ""}`} {...drop.handlers}>
        <DocumentsHeader
          cleaner={cleaner}
          working={working}
          message={copier.message}
          shown={done ? capture : null}
          onMouseDown={move}
          onCleanAgain={() => void clean(false)}
          onReadAnother={reading.reset}
          onShowInCaptures={(id) =>
            void bridge
              .invoke("open_main", { route: `timeline?select=${id}` })
              .catch((failure) => copier.setMessage({ tone: "err", text: failureText(failure) }))
          }
          onClose={close}
        />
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
            <DropArea dragging={drop.dragging} os={os} onMouseDown={move} onChoose={openChooser} />
          )}
          {status.kind === "no-model" && (
            <NoModelCard
              onSetUp={() =>
                void bridge
                  .invoke("open_main", { route: "welcome" })
                  .then(close)
                  .catch(() => {})
              }
            />
          )}
          {status.kind === "working" && (
            <ReadingView
              name={status.name}
              size={status.size}
              progress={status.progress}
              onStop={reading.reset}
            />
          )}
          {status.kind === "error" && (
            <ReadingFailed
              view={status.view}
              onChooseAnother={() => {
                setStatus({ kind: "idle" });
                openChooser();
              }}
              onBack={() => setStatus({ kind: "idle" })}
            />
          )}
          {done && (
            <DocumentResult
              bridge={bridge}
              capture={capture}
              firstPreview={reading.firstPreview}
              format={shownFormat}
              version={shownVersion}
              os={os}
              justCopied={copier.justCopied}
              cleaning={cleaner.cleaning}
              cleaningError={cleaner.error}
              onFormat={setFormat}
              onVersion={setVersion}
              onCopy={() => copy(shownVersion)}
              onStopCleaning={cleaner.stop}
              onTryAgain={() => void clean(true)}
              onCopyOriginal={() => {
                cleaner.setError(null);
                setVersion("original");
                copy("original");
              }}
            />
          )}
        </div>
      </div>
    </FloatingWindow>
  );
}
