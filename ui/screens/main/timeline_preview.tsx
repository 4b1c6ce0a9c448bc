// The preview beside the captures list: the selected captures rendered together in the chosen
// format and version, with copy, pin and delete.
import { FormatTabs } from "../common/format_tabs";
import { KeyCaps } from "../common/key_caps";
import { IconButton } from "../common/icon_button";
import { Icon } from "../common/icons";
import { Preview as RenderingPreview } from "../common/preview";
import type { Format, Preview, TimelineRow } from "../../bridge/records";
import { VersionSwitch, type Version } from "../common/version_switch";
import { dayLabel, timeOfDay } from "./day_label";

function caption(row: TimelineRow, now: Date): string {
  let text = `${dayLabel(row.createdAt, now)} at ${timeOfDay(row.createdAt)} · ${row.wordCount} ${
    row.wordCount === 1 ? "word" : "words"
  }`;
  if (row.kind === "session") text += ` · Collect session of ${row.partCount} areas`;
  else if (row.kind === "document" && row.sourceName && row.sourceName !== row.title) {
    text += ` · ${row.sourceName}`;
  }
  return text;
}

export function TimelinePreview({
  selected,
  preview,
  format,
  version,
  os,
  now,
  onFormat,
  onVersion,
  onCopy,
  onPin,
  onDelete,
}: {
  selected: readonly TimelineRow[];
  preview: Preview | null;
  format: Format;
  version: Version;
  os: string;
  now: Date;
  onFormat: (format: Format) => void;
  onVersion: (version: Version) => void;
  onCopy: () => void;
  onPin: () => void;
  onDelete: () => void;
}) {
  if (selected.length === 0) {
    return (
      <section class="timeline-preview empty" aria-label="Preview">
        <p class="muted">Select a capture to preview it</p>
      </section>
    );
  }
  const single = selected.length === 1 ? selected[0] : null;
  const count = selected.length;
  return (
    <section class="timeline-preview" aria-label="Preview">
      <div class="preview-head">
        <div class="preview-titles">
          <h2 class="preview-title">{single ? single.title : `${count} captures`}</h2>
          <p class="muted preview-caption">
            {single
              ? caption(single, now)
              : "Copied together in list order, with a blank line between each"}
          </p>
        </div>
        <div class="preview-actions">
          {single && (
            <button type="button" class="btn" aria-pressed={single.pinned} onClick={onPin}>
              <Icon name="pin" /> {single.pinned ? "Unpin" : "Pin"}
            </button>
          )}
          <IconButton
            icon="trash"
            label={single ? "Delete this capture" : `Delete ${count} captures`}
            title="Delete"
            quiet={false}
            onClick={onDelete}
          />
        </div>
      </div>
      <div class="preview-bar">
        <FormatTabs value={format} onChange={onFormat} />
        <button type="button" class="btn btn-primary" onClick={onCopy}>
          {single ? "Copy" : `Copy ${count}`}{" "}
          <KeyCaps accelerator="CommandOrControl+C" os={os} variant="on-accent" />
        </button>
      </div>
      {selected.some((row) => row.cleaned) && (
        <div class="version-bar">
          <VersionSwitch value={version} onChange={onVersion} />
          {single?.cleanedSummary && (
            <span class="muted preview-summary" title={single.cleanedSummary}>
              {single.cleanedSummary}
            </span>
          )}
        </div>
      )}
      {preview && (
        <RenderingPreview rendered={{ format, text: preview.text, html: preview.html }} />
      )}
    </section>
  );
}
