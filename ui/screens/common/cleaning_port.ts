// The native cleaning jobs as screens use them. Cleaning runs in the app (`clean_capture` for a
// stored capture, `clean_parts` for a collect session's areas); progress arrives as events to this
// window, and `cancel_job` stops the job. Until the app has the commands, `available` says no and
// the Clean controls stay disabled.
import type { Bridge } from "../../bridge/bridge";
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

type PortBridge = Pick<Bridge, "invoke" | "listen">;

export const kCleaningProgressEvent = "cleaning-progress";

let nextJob = 1;

function startJob<T>(
  bridge: PortBridge,
  command: string,
  args: Record<string, unknown>,
  onProgress: (progress: CleaningProgress) => void,
): CleaningJob<T> {
  const job = `${command}-${nextJob++}`;
  const listening = bridge
    .listen<CleaningProgress & { job?: string }>(kCleaningProgressEvent, ({ payload }) => {
      if (payload && (payload.job === undefined || payload.job === job)) onProgress(payload);
    })
    .catch(() => () => {});
  const result = bridge
    .invoke<T>(command, { ...args, job })
    .finally(async () => (await listening)());
  return {
    result,
    cancel: () => void bridge.invoke("cancel_job", { job }).catch(() => {}),
  };
}

export function nativeCleaning(bridge: PortBridge): CleaningPort {
  let known: Promise<boolean> | null = null;
  return {
    available() {
      known ??= bridge
        .invoke<string[]>("command_names")
        .then((names) => names.includes("clean_capture") && names.includes("clean_parts"))
        .catch(() => false);
      return known;
    },
    cleanCapture: (id, cleaners, onProgress) =>
      startJob(bridge, "clean_capture", { id, cleaners }, onProgress),
    cleanParts: (parts, cleaners, onProgress) =>
      startJob(bridge, "clean_parts", { parts, cleaners }, onProgress),
  };
}
