// What every screen repeats, once: an event subscription for the life of a component, the app's
// info, the settings kept as they are stored (read again whenever they may have changed), and
// copying one capture with the line that says how it went.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import type { Bridge } from "../../bridge/bridge";
import type { ArgsOf, CommandName, EventName, Events, ResultOf } from "../../bridge/channel";
import type { AppInfo, Format, Settings } from "../../bridge/records";
import { failureText } from "./failures";
import { formatName } from "./formats";
import type { Version } from "./version_switch";

/**
 * Calls `handler` with the payload of every `name` event while the component lives. The latest
 * handler is the one called, so the subscription is made once and no event is lost re-subscribing.
 */
export function useEvent<K extends EventName>(
  bridge: Pick<Bridge, "listen">,
  name: K,
  handler: (payload: Events[K]) => void,
): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    let stop: (() => void) | null = null;
    let gone = false;
    // A listener of its own per subscription: the bridge keeps listeners by identity, and an
    // earlier subscription's late removal must not take this one away.
    bridge
      .listen(name, ({ payload }) => latest.current(payload))
      .then(
        (unlisten) => (gone ? unlisten() : (stop = unlisten)),
        () => {},
      );
    return () => {
      gone = true;
      stop?.();
    };
  }, [bridge, name]);
}

/**
 * The answer of a command that takes no arguments, asked once: null until it comes, and when the
 * command fails (the caller goes on without it).
 */
export function useAnswer<K extends CommandName>(
  bridge: Pick<Bridge, "invoke">,
  name: Record<string, never> extends ArgsOf<K> ? K : never,
): ResultOf<K> | null {
  const [answer, setAnswer] = useState<ResultOf<K> | null>(null);
  useEffect(() => {
    let gone = false;
    (bridge.invoke as (name: K) => Promise<ResultOf<K>>)(name).then(
      (read) => !gone && setAnswer(() => read),
      () => {},
    );
    return () => {
      gone = true;
    };
  }, [bridge, name]);
  return answer;
}

/** The app's version and system name; null until known, and when they cannot be read. */
export function useAppInfo(bridge: Pick<Bridge, "invoke">): AppInfo | null {
  return useAnswer(bridge, "app_info");
}

export interface StoredSettings {
  /** Null until read. */
  settings: Settings | null;
  /** Why they could not be read, or null. */
  failure: string | null;
}

/**
 * The settings as stored, read at once and again on every "settings-changed", and on every
 * "captures-changed": the app announces a change another program (vantu-cli) made to the store
 * as that one event.
 */
export function useSettings(bridge: Pick<Bridge, "invoke" | "listen">): StoredSettings {
  const [stored, setStored] = useState<StoredSettings>({ settings: null, failure: null });
  const gone = useRef(false);
  const load = useCallback(() => {
    bridge.invoke("load_settings").then(
      (settings) => !gone.current && setStored({ settings, failure: null }),
      (failure) => !gone.current && setStored((was) => ({ ...was, failure: failureText(failure) })),
    );
  }, [bridge]);
  useEffect(() => {
    gone.current = false;
    load();
    return () => {
      gone.current = true;
    };
  }, [load]);
  useEvent(bridge, "settings-changed", load);
  useEvent(bridge, "captures-changed", load);
  return stored;
}

export type CopyMessage = { tone: "ok" | "warn" | "err"; text: string } | null;

/** How long the copy button says "Copied" after a copy. */
export const kCopiedMs = 1400;

export interface CapturesCopy {
  /**
   * Copies the capture in a format and version; ignored while a copy runs. The message says "Copied
   * as …", "Cleaned and copied as …" for a cleaned version, or why nothing was copied.
   */
  copy: (capture: CopiedCapture, format: Format, version: Version) => Promise<void>;
  message: CopyMessage;
  setMessage: (message: CopyMessage) => void;
  /** True for kCopiedMs after each copy. */
  justCopied: boolean;
}

/** What copying needs of a capture: which it is and whether it has a cleaned version. */
export interface CopiedCapture {
  id: number;
  cleaned: object | null;
}

/** Copying one capture, as the result panel and the documents window do. */
export function useCaptureCopy(bridge: Pick<Bridge, "invoke">): CapturesCopy {
  const [message, setMessage] = useState<CopyMessage>(null);
  const [copies, setCopies] = useState(0);
  const [justCopied, setJustCopied] = useState(false);
  const copying = useRef(false);

  useEffect(() => {
    if (copies === 0) return;
    setJustCopied(true);
    const timer = setTimeout(() => setJustCopied(false), kCopiedMs);
    return () => clearTimeout(timer);
  }, [copies]);

  const copy = useCallback(
    async (capture: CopiedCapture, format: Format, version: Version) => {
      if (copying.current) return;
      copying.current = true;
      try {
        const result = await bridge.invoke("copy_captures", { ids: [capture.id], format, version });
        if (!result.copied) {
          setMessage({ tone: "err", text: result.message });
          return;
        }
        const cleaned = version === "cleaned" && capture.cleaned !== null;
        setMessage({
          tone: "ok",
          text: `${cleaned ? "Cleaned and copied as " : "Copied as "}${formatName(format)}`,
        });
        setCopies((count) => count + 1);
      } catch (failure) {
        setMessage({ tone: "err", text: failureText(failure) });
      } finally {
        copying.current = false;
      }
    },
    [bridge],
  );

  return { copy, message, setMessage, justCopied };
}

/**
 * Calls `handler` with every key pressed in the window while the component lives. The latest
 * handler is the one called, so the listener is added once.
 */
export function useWindowKeys(handler: (event: KeyboardEvent) => void): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => latest.current(event);
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
