// A collect session's areas and their one capture: every change of the areas or the format queues
// one `save_session` on a chain, so saves run in the order they were asked for and each knows the
// id the one before it made. Each area's title and snippet come from the app.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import type { CapturePart, Format } from "../../bridge/records";
import { failureText } from "../common/failures";
import { useEvent } from "../common/hooks";

export interface AreaView {
  title: string;
  plain: string;
}

export interface CollectSessionState {
  parts: CapturePart[];
  views: AreaView[];
  format: Format;
  setFormat: (format: Format) => void;
  /** Changes the areas, and saves them. */
  change: (update: (current: CapturePart[]) => CapturePart[]) => void;
  /** Empties the session, which deletes its capture; resolves once that is saved. */
  discard: () => Promise<void>;
  /**
   * Waits for every queued save, then gives the id of the session's capture, or the failure of
   * the last save when it failed (or nothing was ever saved).
   */
  saved: () => Promise<{ id: number } | { failure: string }>;
}

type SessionBridge = Pick<Bridge, "invoke" | "emit" | "listen">;

export function useCollectSession(
  bridge: SessionBridge,
  defaultFormat: Format | null,
  onFailure: (text: string) => void,
): CollectSessionState {
  const [parts, setParts] = useState<CapturePart[]>([]);
  const [views, setViews] = useState<AreaView[]>([]);
  const [format, setFormatState] = useState<Format | null>(null);
  const id = useRef<number | null>(null);
  const failure = useRef<string | null>(null);
  const chain = useRef<Promise<void>>(Promise.resolve());
  const shown = format ?? defaultFormat ?? "plain";

  const save = useCallback(
    (next: CapturePart[], nextFormat: Format) => {
      chain.current = chain.current.then(async () => {
        try {
          id.current = await bridge.invoke("save_session", {
            id: id.current,
            parts: next,
            format: nextFormat,
          });
          failure.current = null;
          await bridge.emit("captures-changed");
        } catch (error) {
          failure.current = `Couldn't save the session: ${failureText(error)}`;
          onFailure(failure.current);
        }
      });
      return chain.current;
    },
    [bridge, onFailure],
  );

  const change = useCallback(
    (update: (current: CapturePart[]) => CapturePart[]) =>
      setParts((current) => {
        const next = update(current);
        void save(next, shown);
        return next;
      }),
    [save, shown],
  );

  useEvent(bridge, "collect-region", (part) => part && change((current) => [...current, part]));

  useEffect(() => {
    let gone = false;
    if (parts.length === 0) return setViews([]);
    bridge.invoke("area_views", { parts }).then(
      (next) => !gone && setViews(next),
      () => {},
    );
    return () => {
      gone = true;
    };
  }, [bridge, parts]);

  const setFormat = (next: Format) => {
    setFormatState(next);
    if (parts.length > 0) void save(parts, next);
  };
  const discard = () => {
    setParts([]);
    return save([], shown);
  };
  const saved = async () => {
    await chain.current;
    if (id.current !== null && failure.current === null) return { id: id.current };
    return { failure: failure.current ?? "Couldn't save the session." };
  };

  return { parts, views, format: shown, setFormat, change, discard, saved };
}
