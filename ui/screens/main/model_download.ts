// The reading model's download as the settings and first-run screens show it: the status, the
// latest "model-progress" payload, and whether the download command is still running.
import type { ModelProgress } from "../../bridge/records";
import type { ModelStatus } from "../../bridge/channel";

/** Sizes of the model: gigabytes with one decimal ("2.5 GB"). */
export function formatGigabytes(bytes: number): string {
  return `${(bytes / 1e9).toFixed(1)} GB`;
}

export interface DownloadView {
  /** A download is shown as running. */
  running: boolean;
  /** The bar's value; null while the file is checked. */
  value: number | null;
  /** "Checking the file…", "1.2 GB of 2.5 GB", or null before the first payload. */
  text: string | null;
}

export function downloadView(
  status: ModelStatus | null,
  progress: ModelProgress | null,
  busy: boolean,
): DownloadView {
  const running = busy || (progress !== null && status?.state !== "ready");
  if (!progress) return { running, value: running ? 0 : null, text: null };
  if (progress.phase === "verifying") return { running, value: null, text: "Checking the file…" };
  const value =
    progress.total > 0 ? Math.min(100, Math.round((progress.received / progress.total) * 100)) : 0;
  return {
    running,
    value,
    text: `${formatGigabytes(progress.received)} of ${formatGigabytes(progress.total)}`,
  };
}
