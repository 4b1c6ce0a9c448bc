// The pages' side of the command channel: commands with promised answers, and events to and from
// other windows, over the "native" object that the app registers on each page's QWebChannel.
// Rejections carry the native side's message string unchanged, so screens can show it as is; an
// error that carries a code (a DocumentError "too_large") rejects as a CommandError with its name,
// code and message.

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
  event: Signal<[string, string]>;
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

export interface Bridge {
  /** Runs a command. A byte array as `args` travels as the command's raw body (`ocr_image`). */
  invoke<T>(name: string, args?: Record<string, unknown> | Uint8Array): Promise<T>;
  listen<T>(name: string, handler: EventHandler<T>): Promise<() => void>;
  unlisten<T>(name: string, handler: EventHandler<T>): void;
  /** Sends an event to every window, this one included. */
  emit(name: string, payload?: unknown): Promise<void>;
  /** Sends an event to the window with the given label. */
  emit_to(label: string, name: string, payload?: unknown): Promise<void>;
}

/** A failure of a command whose native error has a code for screens to choose a text by. */
export class CommandError extends Error {
  constructor(
    name: string,
    readonly code: string,
    message: string,
  ) {
    super(message);
    this.name = name;
  }
}

function rejection(value: unknown, json: string): unknown {
  if (typeof value === "string") return value;
  const coded = value as { name?: unknown; code?: unknown; message?: unknown } | null;
  if (
    coded &&
    typeof coded.name === "string" &&
    typeof coded.code === "string" &&
    typeof coded.message === "string"
  ) {
    return new CommandError(coded.name, coded.code, coded.message);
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
        object.event.connect(dispatch);
        return object;
      });
    }
    return native.catch((error) => {
      throw errorText(error);
    });
  }

  async function invoke<T>(name: string, args?: Record<string, unknown> | Uint8Array): Promise<T> {
    if (name === "get_screenshot") return (await loadScreenshot(load)) as T;
    const object = await channel();
    return new Promise<T>((resolve, reject) => {
      const callId = nextCallId++;
      pending.set(callId, { name, resolve: resolve as (value: unknown) => void, reject });
      if (args instanceof Uint8Array) object.callBytes(callId, name, toBase64(args));
      else object.call(callId, name, JSON.stringify(args ?? {}));
    });
  }

  function unlisten<T>(name: string, handler: EventHandler<T>) {
    handlers.get(name)?.delete(handler as EventHandler<unknown>);
  }

  async function listen<T>(name: string, handler: EventHandler<T>): Promise<() => void> {
    await channel();
    let listeners = handlers.get(name);
    if (!listeners) handlers.set(name, (listeners = new Set()));
    listeners.add(handler as EventHandler<unknown>);
    return () => unlisten(name, handler);
  }

  async function emit(name: string, payload?: unknown) {
    (await channel()).emitAll(name, JSON.stringify(payload ?? null));
  }

  async function emit_to(label: string, name: string, payload?: unknown) {
    (await channel()).emitTo(label, name, JSON.stringify(payload ?? null));
  }

  return { invoke, listen, unlisten, emit, emit_to };
}
