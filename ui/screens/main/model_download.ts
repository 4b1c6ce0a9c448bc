// The reading model's download as the settings and first-run screens show it: the status, the
// latest "model-progress" payload, and whether the download command is still running.
import { useCallback, useEffect, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import type { ModelStatus } from "../../bridge/channel";
import type { ModelProgress } from "../../bridge/records";
import { failureText } from "../common/failures";
import { useEvent } from "../common/hooks";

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

export interface ModelDownload {
  /** Null until known. */
  model: ModelStatus | null;
  progress: ModelProgress | null;
  /** The download command is running. */
  downloading: boolean;
  /** Why the status could not be read or the last download failed; null otherwise. */
  error: string | null;
  /** Downloads the model; a failure is kept in `error` and the status read again. */
  download: () => Promise<void>;
}

/** The model's status, kept as the download's progress events and its end change it. */
export function useModelDownload(bridge: Pick<Bridge, "invoke" | "listen">): ModelDownload {
  const [model, setModel] = useState<ModelStatus | null>(null);
  const [progress, setProgress] = useState<ModelProgress | null>(null);
  const [downloading, setDownloading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEvent(bridge, "model-progress", setProgress);
  useEffect(() => {
    bridge.invoke("model_status").then(setModel, (failure) => setError(failureText(failure)));
  }, [bridge]);

  const download = useCallback(async () => {
    setDownloading(true);
    setError(null);
    try {
      setModel(await bridge.invoke("download_model"));
    } catch (failure) {
      setError(failureText(failure));
      setProgress(null);
      bridge.invoke("model_status").then(setModel, () => {});
    } finally {
      setDownloading(false);
    }
  }, [bridge]);

  return { model, progress, downloading, error, download };
}
