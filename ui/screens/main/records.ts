// What the main window's own commands answer, as its screens read it; the records every window
// shares live in ../common/records.

/** A row of `list_timeline`: what a list row and the preview's caption show. */
export interface TimelineRow {
  id: number;
  createdAt: string;
  kind: "capture" | "session" | "document" | string;
  pinned: boolean;
  wordCount: number;
  partCount: number;
  sourceName: string | null;
  cleaned: boolean;
  /** The cleaned version's one-line report; empty without one. */
  cleanedSummary: string;
  title: string;
  snippet: string;
}

/** `preview_captures`: the selected captures rendered together. */
export interface Preview {
  text: string;
  html: string | null;
  hasCleaned: boolean;
}

// The model's status is the channel's own type.
export type { ModelStatus } from "../../bridge/channel";

/** The "model-progress" payload. */
export interface ModelProgress {
  received: number;
  total: number;
  phase: "downloading" | "verifying" | "ready";
}

export interface ShortcutConflict {
  action: "capture" | "collect";
  accelerator: string;
  reason: string;
}

/** Sizes of the model: gigabytes with one decimal ("2.5 GB"). */
export function formatGigabytes(bytes: number): string {
  return `${(bytes / 1e9).toFixed(1)} GB`;
}
