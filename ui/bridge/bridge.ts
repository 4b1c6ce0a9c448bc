// The pages' side of the command channel: commands with promised answers, and events to and from
// other windows, over the "native" object that the app registers on each page's QWebChannel.
// Rejections carry the native side's message string unchanged, so screens can show it as is; an
// error that carries a code (a DocumentError "too_large", a stop's "stopped") rejects as a
// CommandError with its name, code and message, and the code of the error behind it when there is
// one.
import type { ArgsOf, CommandName, EventName, Events, JobCommand, ResultOf } from "./channel";

/** A Qt signal as QWebChannel exposes it to the page. */
export interface Signal<A extends unknown[]> {
  connect(handler: (...args: A) => void): void;
}

/** The object named "native" on the page's QWebChannel. */
export interface NativeObject {
  call(callId: number, name: string, argsJson: string): void;
  callBytes(callId: number, name: string, base64: string): void;
  emitAll(event: string, payloadJson: string): void;
  emitTo(label: string, event: string, payloadJson: string): void;
  answered: Signal<[number, boolean, string]>;
  arrived: Signal<[string, string]>;
}

/** A raw-byte answer served on the app's own scheme. */
export interface ByteResponse {
  status: number;
  contentType: string;
  body: ArrayBuffer;
}

/** Loads a URL relative to the page; rejects only when nothing could be loaded at all. */
export type ByteLoader = (url: string) => Promise<ByteResponse>;

export interface BridgeEvent<T> {
  event: string;
  payload: T;
}

export type EventHandler<T> = (event: BridgeEvent<T>) => void;

/** A command's arguments as a parameter list: optional when the command needs none. */
export type CallArgs<K extends CommandName> =
  Record<string, never> extends ArgsOf<K> ? [args?: ArgsOf<K>] : [args: ArgsOf<K>];

/** A long job started by a page: its id is known at once, so it can be stopped before it answers. */
export interface Job<T> {
  /** The job's id: the number of the call that started it, unique within this page. */
  id: number;
  /** The job's answer; a stopped job rejects with its stop message. */
  result: Promise<T>;
  /** Asks the native side to stop this job; resolves with whether it was still running. */
  cancel(): Promise<boolean>;
}

export interface Bridge {
  /** Runs a command. `ocr_image` takes its raw body as a byte array. */
  invoke<K extends CommandName>(name: K, ...args: CallArgs<K>): Promise<ResultOf<K>>;
  /** Starts a command that runs as a job (see `JobCommand`). */
  startJob<K extends JobCommand>(name: K, ...args: CallArgs<K>): Job<ResultOf<K>>;
  listen<K extends EventName>(name: K, handler: EventHandler<Events[K]>): Promise<() => void>;
  unlisten<K extends EventName>(name: K, handler: EventHandler<Events[K]>): void;
  /** Sends an event to every window, this one included. */
  emit<K extends EventName>(name: K, payload?: Events[K]): Promise<void>;
  /** Sends an event to the window with the given label. */
  emit_to<K extends EventName>(label: string, name: K, payload?: Events[K]): Promise<void>;
}

/** A failure of a command whose native error has a code for screens to choose a text by. */
export class CommandError extends Error {
  constructor(
    name: string,
    readonly code: string,
    message: string,
    /** The code of the error behind this one (what a failed structuring last failed on). */
    readonly cause: string | null = null,
  ) {
    super(message);
    this.name = name;
  }
}

/** The code of a failure (a CommandError's), or null for a message string and anything else. */
export function failureCode(failure: unknown): string | null {
  const code = (failure as { code?: unknown } | null)?.code;
  return typeof code === "string" ? code : null;
}

function rejection(value: unknown, json: string): unknown {
  if (typeof value === "string") return value;
  const coded = value as { name?: unknown; code?: unknown; message?: unknown; cause?: unknown };
  if (
    coded &&
    typeof coded.name === "string" &&
    typeof coded.code === "string" &&
    typeof coded.message === "string"
  ) {
    const cause = typeof coded.cause === "string" ? coded.cause : null;
    return new CommandError(coded.name, coded.code, coded.message, cause);
  }
  return json;
}

/** Where the page fetches the held screenshot; relative to the page, which the app serves. */
export const kScreenshotUrl = "screenshot.png";

interface Pending {
  name: string;
  resolve: (value: unknown) => void;
  reject: (failure: unknown) => void;
}

function parseJson(text: string): unknown {
  return text === "" ? null : JSON.parse(text);
}

function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

function toBase64(bytes: Uint8Array): string {
  let binary = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

// The app answers with the PNG, or with its message as text: this engine's custom schemes cannot
// carry an error status with a body, so the content type tells the two apart.
async function loadScreenshot(load: ByteLoader): Promise<Uint8Array> {
  let response: ByteResponse;
  try {
    response = await load(kScreenshotUrl);
  } catch (error) {
    throw `cannot fetch the screenshot: ${errorText(error)}`;
  }
  if (response.status === 200 && response.contentType.startsWith("image/png")) {
    return new Uint8Array(response.body);
  }
  const message = new TextDecoder().decode(response.body);
  throw message || `cannot fetch the screenshot: status ${response.status}`;
}

/**
 * Builds a bridge over the native object that `connect` yields. `connect` runs once, on first use;
 * if it fails, every call rejects with its message.
 */
export function createBridge(connect: () => Promise<NativeObject>, load: ByteLoader): Bridge {
  const pending = new Map<number, Pending>();
  const handlers = new Map<string, Set<EventHandler<unknown>>>();
  let nextCallId = 1;
  let native: Promise<NativeObject> | null = null;

  function answered(callId: number, ok: boolean, json: string) {
    const call = pending.get(callId);
    if (!call) return;
    pending.delete(callId);
    let value: unknown;
    try {
      value = parseJson(json);
    } catch (error) {
      call.reject(`invalid answer to \`${call.name}\`: ${errorText(error)}`);
      return;
    }
    if (ok) call.resolve(value);
    else call.reject(rejection(value, json));
  }

  function dispatch(name: string, payloadJson: string) {
    const listeners = handlers.get(name);
    if (!listeners || listeners.size === 0) return;
    let payload: unknown;
    try {
      payload = parseJson(payloadJson);
    } catch {
      // An event whose payload is not JSON cannot mean anything to a listener.
      return;
    }
    for (const handler of [...listeners]) {
      try {
        handler({ event: name, payload });
      } catch (error) {
        // One failing listener must not keep the event from the others.
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  }

  function channel(): Promise<NativeObject> {
    if (!native) {
      native = connect().then((object) => {
        object.answered.connect(answered);
        object.arrived.connect(dispatch);
        return object;
      });
    }
    return native.catch((error) => {
      throw errorText(error);
    });
  }

  // The call id is taken before the channel is ready, so a job's id is known at once.
  function call(name: string, args: unknown): { callId: number; result: Promise<unknown> } {
    const callId = nextCallId++;
    const result = channel().then(
      (object) =>
        new Promise<unknown>((resolve, reject) => {
          pending.set(callId, { name, resolve, reject });
          if (args instanceof Uint8Array) object.callBytes(callId, name, toBase64(args));
          else object.call(callId, name, JSON.stringify(args ?? {}));
        }),
    );
    return { callId, result };
  }

  async function invoke<K extends CommandName>(
    name: K,
    ...args: CallArgs<K>
  ): Promise<ResultOf<K>> {
    if (name === "get_screenshot") return (await loadScreenshot(load)) as ResultOf<K>;
    return call(name, args[0]).result as Promise<ResultOf<K>>;
  }

  function startJob<K extends JobCommand>(name: K, ...args: CallArgs<K>): Job<ResultOf<K>> {
    const { callId, result } = call(name, args[0]);
    return {
      id: callId,
      result: result as Promise<ResultOf<K>>,
      cancel: () => invoke("cancel_job", { jobId: callId }),
    };
  }

  function unlisten<K extends EventName>(name: K, handler: EventHandler<Events[K]>) {
    handlers.get(name)?.delete(handler as EventHandler<unknown>);
  }

  async function listen<K extends EventName>(
    name: K,
    handler: EventHandler<Events[K]>,
  ): Promise<() => void> {
    await channel();
    let listeners = handlers.get(name);
    if (!listeners) handlers.set(name, (listeners = new Set()));
    listeners.add(handler as EventHandler<unknown>);
    return () => unlisten(name, handler);
  }

  async function emit<K extends EventName>(name: K, payload?: Events[K]) {
    (await channel()).emitAll(name, JSON.stringify(payload ?? null));
  }

  async function emit_to<K extends EventName>(label: string, name: K, payload?: Events[K]) {
    (await channel()).emitTo(label, name, JSON.stringify(payload ?? null));
  }

  return { invoke, startJob, listen, unlisten, emit, emit_to };
}
