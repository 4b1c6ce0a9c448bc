// A scripted bridge for screen tests: each command answers from a table (a value, or a function
// of the arguments); every call and event is recorded in order.
import { vi } from "vitest";
import type { Bridge, EventHandler } from "../../bridge/bridge";

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- tests read arguments freely
type Handler = (args: Record<string, any>) => unknown;
export type Answers = Record<string, Handler | object | string | number | boolean | null>;

export function scriptedBridge(answers: Answers) {
  const calls: [string, Record<string, unknown>][] = [];
  const listeners = new Map<string, Set<EventHandler<unknown>>>();
  const bridge: Bridge = {
    invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
      calls.push([name, args ?? {}]);
      if (!(name in answers)) throw `unknown command \`${name}\``;
      const answer = answers[name];
      return typeof answer === "function" ? await (answer as Handler)(args ?? {}) : answer;
    }) as Bridge["invoke"],
    listen: vi.fn(async (name: string, handler: EventHandler<unknown>) => {
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name)!.add(handler);
      return () => listeners.get(name)?.delete(handler);
    }) as Bridge["listen"],
    unlisten: vi.fn(),
    emit: vi.fn(async (name: string, payload?: unknown) => {
      calls.push([`emit:${name}`, { payload }]);
    }),
    emit_to: vi.fn(async (label: string, name: string, payload?: unknown) => {
      calls.push([`emit_to:${label}:${name}`, { payload }]);
    }),
  };
  const fire = (name: string, payload: unknown) => {
    for (const handler of listeners.get(name) ?? []) handler({ event: name, payload });
  };
  const names = () => calls.map(([name]) => name);
  const argsOf = (name: string) => calls.filter(([n]) => n === name).map(([, args]) => args);
  return { bridge, calls, fire, names, argsOf };
}
