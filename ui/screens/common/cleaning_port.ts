// The native cleaning jobs as screens use them. Cleaning runs in the app (`clean_capture` for a
// stored capture, `clean_parts` for a collect session's areas); progress arrives as events to this
// window, and `cancel_job` stops the job. Until the app has the commands, `available` says no and
// the Clean controls stay disabled.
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

// The cleaning commands join the typed channel (bridge/channel.ts) together with their native side;
// until then `available` keeps them from being called and they are started by name.
type CleaningCommand = "clean_capture" | "clean_parts";
type StartByName = (name: CleaningCommand, args: Record<string, unknown>) => Job<unknown>;

export const kCleaningProgressEvent = "cleaning-progress";

function startCleaning<T>(
  bridge: PortBridge,
  command: CleaningCommand,
  args: Record<string, unknown>,
  onProgress: (progress: CleaningProgress) => void,
): CleaningJob<T> {
  const job = (bridge.startJob as unknown as StartByName)(command, args);
  // Progress events of a job go to this window only and carry the job's id.
  const listening = bridge
    .listen(kCleaningProgressEvent, ({ payload }) => {
      if (payload?.jobId === job.id) onProgress(payload);
    })
    .catch(() => () => {});
  const result = (job.result as Promise<T>).finally(async () => (await listening)());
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
      startCleaning(bridge, "clean_capture", { id, cleaners }, onProgress),
    cleanParts: (parts, cleaners, onProgress) =>
      startCleaning(bridge, "clean_parts", { parts, cleaners }, onProgress),
  };
}
