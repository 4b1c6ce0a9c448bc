// A bridge for screen tests: commands are answered by the test's handlers (a command without one
// is rejected as the app rejects an unknown command), every call is recorded, and the test fires
// events at the page as the native side would.
import { vi } from "vitest";
import type { Bridge, EventHandler } from "../bridge/bridge";

export type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeBridge {
  bridge: Bridge;
  calls: { name: string; args: Record<string, unknown> }[];
  emitted: { name: string; payload: unknown }[];
  /** Replaces or adds command handlers. */
  answer: (handlers: Record<string, Handler>) => void;
  fire: (name: string, payload?: unknown) => void;
  callsOf: (name: string) => Record<string, unknown>[];
}

export function fakeBridge(handlers: Record<string, Handler> = {}): FakeBridge {
  const table = { ...handlers };
  const listeners = new Map<string, Set<EventHandler<unknown>>>();
  const calls: FakeBridge["calls"] = [];
  const emitted: FakeBridge["emitted"] = [];
  const bridge: Bridge = {
    invoke: vi.fn(async (name: string, args?: Record<string, unknown> | Uint8Array) => {
      const given = (args ?? {}) as Record<string, unknown>;
      calls.push({ name, args: given });
      const handler = table[name];
      if (!handler) throw `unknown command \`${name}\``;
      return handler(given);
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
    }),
    emit_to: vi.fn(async () => {}),
  };
  return {
    bridge,
    calls,
    emitted,
    answer: (more) => Object.assign(table, more),
    fire: (name, payload = null) => {
      for (const handler of [...(listeners.get(name) ?? [])]) handler({ event: name, payload });
    },
    callsOf: (name) => calls.filter((call) => call.name === name).map((call) => call.args),
  };
}
