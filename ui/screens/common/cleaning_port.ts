// The native cleaning jobs as screens use them. Cleaning runs in the app (`clean_capture` for a
// stored capture, `clean_parts` for a collect session's areas); progress arrives as events to this
// window, and `cancel_job` stops the job. An app without the commands makes `available` say no,
// and the Clean controls stay disabled.
import type { Bridge, Job } from "../../bridge/bridge";
import type { CleaningProgress } from "./cleaners";
import type { CaptureRecord, CapturePart, CleanedVersion } from "./records";

export interface CleaningJob<T> {
  result: Promise<T>;
  cancel: () => void;
}

export interface CleaningPort {
  /** Whether this app can clean at all. */
  available(): Promise<boolean>;
  cleanCapture(
    id: number,
    cleaners: string[],
    onProgress: (progress: CleaningProgress) => void,
  ): CleaningJob<CaptureRecord>;
  cleanParts(
    parts: CapturePart[],
    cleaners: string[],
    onProgress: (progress: CleaningProgress) => void,
  ): CleaningJob<CleanedVersion>;
}

type PortBridge = Pick<Bridge, "invoke" | "listen" | "startJob">;

export const kCleaningProgressEvent = "cleaning-progress";

function startCleaning<T>(
  bridge: PortBridge,
  job: Job<T>,
  onProgress: (progress: CleaningProgress) => void,
): CleaningJob<T> {
  // Progress events of a job go to this window only and carry the job's id.
  const listening = bridge
    .listen(kCleaningProgressEvent, ({ payload }) => {
      if (payload?.jobId === job.id) onProgress(payload);
    })
    .catch(() => () => {});
  const result = job.result.finally(async () => (await listening)());
  return { result, cancel: () => void job.cancel().catch(() => {}) };
}

export function nativeCleaning(bridge: PortBridge): CleaningPort {
  let known: Promise<boolean> | null = null;
  return {
    available() {
      known ??= bridge
        .invoke("command_names")
        .then((names) => names.includes("clean_capture") && names.includes("clean_parts"))
        .catch(() => false);
      return known;
    },
    cleanCapture: (id, cleaners, onProgress) =>
      startCleaning(bridge, bridge.startJob("clean_capture", { id, cleaners }), onProgress),
    cleanParts: (parts, cleaners, onProgress) =>
      startCleaning(bridge, bridge.startJob("clean_parts", { parts, cleaners }), onProgress),
  };
}
