// The native cleaning job as screens use it. Cleaning runs in the app (`clean_capture`, which
// stores the cleaned version beside the capture); progress arrives as events to this window, and
// `cancel_job` stops the job.
import type { Bridge, Job } from "../../bridge/bridge";
import type { CleaningProgress, CaptureRecord } from "../../bridge/records";

export interface CleaningJob<T> {
  result: Promise<T>;
  cancel: () => void;
}

export interface CleaningPort {
  cleanCapture(
    id: number,
    cleaners: string[],
    onProgress: (progress: CleaningProgress) => void,
  ): CleaningJob<CaptureRecord>;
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
  return {
    cleanCapture: (id, cleaners, onProgress) =>
      startCleaning(bridge, bridge.startJob("clean_capture", { id, cleaners }), onProgress),
  };
}
