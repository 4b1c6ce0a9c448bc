// A read document: its name and summary, the version and format it is shown in, the preview (or
// the cleaning under way, or a failed cleaning), and the copy button.
import { useEffect, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import type { CleaningState } from "../common/cleaning_controller";
import { FormatTabs } from "../common/format_tabs";
import { formatName } from "../common/formats";
import { CleaningView } from "../common/cleaning_view";
import { CopyButton } from "../common/copy_button";
import type { Format, RenderedText, DocumentRecord } from "../../bridge/records";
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
  justCopied,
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
  justCopied: boolean;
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
        <CleaningView
          cleaning={cleaning}
          error={cleaningError}
          note="Nothing is copied until it's done."
          className="cleaning-progress"
          onStop={onStopCleaning}
          onTryAgain={onTryAgain}
          onCopyOriginal={onCopyOriginal}
        >
          {rendered && <DocumentPreview rendered={rendered} />}
        </CleaningView>
      </div>
      <footer class="window-footer">
        <CopyButton
          format={format}
          os={os}
          justCopied={justCopied}
          disabled={cleaning !== null || cleaningError !== null}
          onCopy={onCopy}
        />
      </footer>
    </div>
  );
}
