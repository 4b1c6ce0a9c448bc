// The cleaning controller: what a screen needs to clean captures. It keeps the chosen cleaners
// (saved as the default for every window), runs one cleaning at a time with its progress, and
// tells whether a capture's cleaned version is out of date.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import { inCatalogueOrder, progressText } from "./cleaners";
import type { CleaningJob, CleaningPort } from "./cleaning_port";
import { failureText } from "./failures";
import type { CaptureRecord } from "../../bridge/records";

/** What cleaning needs of a capture: which it is and which cleaners made its cleaned version. */
export interface Cleanable {
  id: number;
  cleaned: { cleaners: string[] } | null;
}

export interface CleaningState {
  line: string;
  value: number | null;
}

export interface CleaningController {
  chosen: string[];
  choose: (cleaners: string[]) => void;
  active: string[];
  cleaning: CleaningState | null;
  error: string | null;
  setError: (error: string | null) => void;
  run: (capture: Cleanable, cleaners?: string[]) => Promise<CaptureRecord | null>;
  stop: () => void;
  stale: (capture: Cleanable | null) => boolean;
}

/** True when the capture's cleaned version was not made with exactly the active cleaners. */
export function isStale(capture: Cleanable | null, active: readonly string[]): boolean {
  if (!capture) return false;
  const made = capture.cleaned?.cleaners ?? [];
  const same = made.length === active.length && active.every((id) => made.includes(id));
  if (same) return false;
  return !(active.length === 0 && !capture.cleaned);
}

export function useCleaningController(
  bridge: Pick<Bridge, "invoke" | "emit">,
  port: CleaningPort,
  settingsCleaners: readonly string[],
): CleaningController {
  const [picked, setPicked] = useState<string[] | null>(null);
  const [cleaning, setCleaning] = useState<CleaningState | null>(null);
  const [error, setError] = useState<string | null>(null);
  const job = useRef<{ run: CleaningJob<CaptureRecord>; stopped: boolean } | null>(null);

  const chosen = picked ?? inCatalogueOrder(settingsCleaners);

  // Leaving the screen stops its cleaning.
  useEffect(
    () => () => {
      if (job.current) {
        job.current.stopped = true;
        job.current.run.cancel();
      }
    },
    [port],
  );

  const choose = useCallback(
    (cleaners: string[]) => {
      const ordered = inCatalogueOrder(cleaners);
      setPicked(ordered);
      void bridge
        .invoke("save_setting", { key: "cleaners", value: ordered })
        .then(() => bridge.emit("settings-changed"))
        .catch((failure) => setError(failureText(failure)));
    },
    [bridge],
  );

  const stop = useCallback(() => {
    if (!job.current) return;
    job.current.stopped = true;
    job.current.run.cancel();
  }, []);

  const run = useCallback(
    async (capture: Cleanable, cleaners: string[] = chosen) => {
      stop();
      setError(null);
      setCleaning({ line: "Getting ready to clean", value: null });
      const mine = {
        run: port.cleanCapture(capture.id, cleaners, (progress) => {
          if (job.current !== mine) return;
          setCleaning({
            line: progressText(progress),
            value: progress.total === 0 ? null : Math.round((progress.done / progress.total) * 100),
          });
        }),
        stopped: false,
      };
      job.current = mine;
      try {
        const updated = await mine.run.result;
        if (mine.stopped) return null;
        void bridge.emit("captures-changed").catch(() => {});
        return updated;
      } catch (failure) {
        if (!mine.stopped) setError(failureText(failure));
        return null;
      } finally {
        if (job.current === mine) {
          job.current = null;
          setCleaning(null);
        }
      }
    },
    [bridge, port, chosen, stop],
  );

  const stale = useCallback((capture: Cleanable | null) => isStale(capture, chosen), [chosen]);

  return {
    chosen,
    choose,
    active: chosen,
    cleaning,
    error,
    setError,
    run,
    stop,
    stale,
  };
}
