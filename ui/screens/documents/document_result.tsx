// A read document: its name and summary, the version and format it is shown in, the preview (or
// the cleaning under way, or a failed cleaning), and the copy button.
import { useEffect, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import type { CleaningState } from "../common/cleaning_controller";
import { FormatTabs } from "../common/format_tabs";
import { formatName } from "../common/formats";
import { Icon } from "../common/icons";
import { KeyCaps } from "../common/key_caps";
import { ProgressBar } from "../common/progress_bar";
import type { Format, RenderedText, DocumentRecord } from "../../bridge/records";
import { StateCard } from "../common/state_card";
import { VersionSwitch, type Version } from "../common/version_switch";
import { DocumentPreview } from "./document_preview";
import { documentSummary } from "./document_texts";

/** A preview already rendered for a capture (the same record), format and version. */
export interface ShownPreview {
  capture: DocumentRecord;
  format: Format;
  version: Version;
  rendered: RenderedText;
}

export function DocumentResult({
  bridge,
  capture,
  firstPreview,
  format,
  version,
  os,
  copied,
  copiedMs,
  cleaning,
  cleaningError,
  onFormat,
  onVersion,
  onCopy,
  onStopCleaning,
  onTryAgain,
  onCopyOriginal,
}: {
  bridge: Pick<Bridge, "invoke">;
  capture: DocumentRecord;
  firstPreview: ShownPreview | null;
  format: Format;
  version: Version;
  os: string;
  copied: number;
  copiedMs: number;
  cleaning: CleaningState | null;
  cleaningError: string | null;
  onFormat: (format: Format) => void;
  onVersion: (version: Version) => void;
  onCopy: () => void;
  onStopCleaning: () => void;
  onTryAgain: () => void;
  onCopyOriginal: () => void;
}) {
  const given =
    firstPreview?.capture === capture &&
    firstPreview.format === format &&
    firstPreview.version === version
      ? firstPreview.rendered
      : null;
  const [rendered, setRendered] = useState<RenderedText | null>(given);
  const [showCopied, setShowCopied] = useState(false);
  const name = capture.sourceName ?? capture.title;

  useEffect(() => {
    if (given) {
      setRendered(given);
      return;
    }
    let current = true;
    bridge
      .invoke("preview_captures", {
        ids: [capture.id],
        format,
        version,
      })
      .then(
        (shown) => current && setRendered({ format, text: shown.text, html: shown.html }),
        () => current && setRendered(null),
      );
    return () => {
      current = false;
    };
  }, [bridge, capture, format, version, given]);

  useEffect(() => {
    if (copied === 0) return;
    setShowCopied(true);
    const timer = setTimeout(() => setShowCopied(false), copiedMs);
    return () => clearTimeout(timer);
  }, [copied, copiedMs]);

  let body;
  if (cleaning) {
    body = (
      <div class="cleaning-progress">
        <p class="cleaning-line">
          <span class="spinner" aria-hidden="true" /> {cleaning.line}
        </p>
        <ProgressBar value={cleaning.value} label="Cleaning" />
        <p class="muted">Nothing is copied until it's done.</p>
        <button type="button" class="btn" onClick={onStopCleaning}>
          Stop
        </button>
      </div>
    );
  } else if (cleaningError) {
    body = (
      <StateCard
        role="alert"
        headline="Couldn't clean this"
        sentence={cleaningError}
        action={{ label: "Try again", onClick: onTryAgain }}
      >
        <button type="button" class="btn" onClick={onCopyOriginal}>
          Copy the original
        </button>
      </StateCard>
    );
  } else {
    body = rendered && <DocumentPreview rendered={rendered} />;
  }

  return (
    <div class="document-result">
      <div class="document-title">
        <h1 title={name}>{name}</h1>
        <p class="muted">{documentSummary(capture.source, capture.wordCount)}</p>
      </div>
      {capture.cleaned && !cleaning && (
        <div class="version-bar">
          <VersionSwitch value={version} onChange={onVersion} />
          {capture.cleanedSummary && (
            <span class="muted report-line" title={capture.cleanedSummary}>
              {capture.cleanedSummary}
            </span>
          )}
        </div>
      )}
      <FormatTabs value={format} onChange={onFormat} />
      {/* Focusable, so a long preview scrolls from the keyboard too. */}
      <div
        class="document-preview"
        role="tabpanel"
        tabIndex={0}
        aria-label={`${formatName(format)} preview`}
      >
        {body}
      </div>
      <footer class="window-footer">
        <button
          type="button"
          class="btn btn-primary btn-wide"
          disabled={cleaning !== null || cleaningError !== null}
          onClick={onCopy}
        >
          {showCopied ? (
            <>
              <Icon name="check" /> Copied
            </>
          ) : (
            <>
              Copy {formatName(format)}{" "}
              <KeyCaps accelerator="CommandOrControl+C" os={os} variant="on-accent" />
            </>
          )}
        </button>
      </footer>
    </div>
  );
}
