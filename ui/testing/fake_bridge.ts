// The one bridge of the screen tests: each command answers from the test's table (a value, or a
// function of the arguments; a command without an answer is rejected as the app rejects an
// unknown command), every call and every event the page sends is recorded in order, and the test
// fires events at the page as the native side would.
import { vi } from "vitest";
import type { Bridge, EventHandler } from "../bridge/bridge";

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- tests read arguments freely
export type Handler = (args: Record<string, any>) => unknown;
export type Answers = Record<string, Handler | object | string | number | boolean | null>;

export interface FakeBridge {
  bridge: Bridge;
  /** The commands called, in order. */
  calls: { name: string; args: Record<string, unknown> }[];
  /** The events sent to every window, in order. */
  emitted: { name: string; payload: unknown }[];
  /** The jobs started, with the id each was given. */
  jobs: { name: string; id: number }[];
  /** Replaces or adds answers. */
  answer: (answers: Answers) => void;
  fire: (name: string, payload?: unknown) => void;
  /** The arguments of every call of a command, in order. */
  callsOf: (name: string) => Record<string, unknown>[];
  /**
   * Everything the page sent, in order: command names, "emit:<event>" and
   * "emit_to:<label>:<event>".
   */
  names: () => string[];
  /** callsOf for a command; for an "emit:…" or "emit_to:…" name, the payloads as { payload }. */
  argsOf: (name: string) => Record<string, unknown>[];
}

export function fakeBridge(answers: Answers = {}): FakeBridge {
  const table: Answers = { ...answers };
  const listeners = new Map<string, Set<EventHandler<unknown>>>();
  const calls: FakeBridge["calls"] = [];
  const emitted: FakeBridge["emitted"] = [];
  const jobs: FakeBridge["jobs"] = [];
  const sent: { name: string; args: Record<string, unknown> }[] = [];
  const bridge: Bridge = {
    invoke: vi.fn(async (name: string, args?: Record<string, unknown> | Uint8Array) => {
      const given = (args ?? {}) as Record<string, unknown>;
      calls.push({ name, args: given });
      sent.push({ name, args: given });
      if (!(name in table)) throw `unknown command \`${name}\``;
      const answer = table[name];
      return typeof answer === "function" ? await (answer as Handler)(given) : answer;
    }) as Bridge["invoke"],
    listen: vi.fn(async (name: string, handler: EventHandler<unknown>) => {
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name)!.add(handler);
      return () => listeners.get(name)?.delete(handler);
    }) as Bridge["listen"],
    unlisten: vi.fn((name: string, handler: EventHandler<unknown>) => {
      listeners.get(name)?.delete(handler);
    }) as Bridge["unlisten"],
    emit: vi.fn(async (name: string, payload?: unknown) => {
      emitted.push({ name, payload });
      sent.push({ name: `emit:${name}`, args: { payload } });
    }),
    emit_to: vi.fn(async (label: string, name: string, payload?: unknown) => {
      sent.push({ name: `emit_to:${label}:${name}`, args: { payload } });
    }),
    startJob: vi.fn((name: string, args?: Record<string, unknown>) => {
      const id = jobs.length + 1;
      jobs.push({ name, id });
      return {
        id,
        result: bridge.invoke(name as "download_model", args as never),
        cancel: async () => {
          calls.push({ name: "cancel_job", args: { jobId: id } });
          sent.push({ name: "cancel_job", args: { jobId: id } });
          return true;
        },
      };
    }),
  };
  const of = (list: typeof sent, name: string) =>
    list.filter((call) => call.name === name).map((call) => call.args);
  return {
    bridge,
    calls,
    emitted,
    jobs,
    answer: (more) => Object.assign(table, more),
    fire: (name, payload = null) => {
      for (const handler of [...(listeners.get(name) ?? [])]) handler({ event: name, payload });
    },
    callsOf: (name) => of(calls, name),
    names: () => sent.map((call) => call.name),
    argsOf: (name) => of(sent, name),
  };
}
