import { describe, expect, it, vi } from "vitest";
import {
  CommandError,
  createBridge,
  kScreenshotUrl,
  type Bridge,
  type ByteLoader,
  type NativeObject,
} from "./bridge";

/** A stand-in for the app's "native" object that records what the page sends. */
class FakeNative implements NativeObject {
  calls: { callId: number; name: string; body: string; bytes: boolean }[] = [];
  sent: string[][] = [];
  private answerHandlers: ((id: number, ok: boolean, json: string) => void)[] = [];
  private eventHandlers: ((name: string, payload: string) => void)[] = [];

  answered = {
    connect: (h: (id: number, ok: boolean, json: string) => void) => this.answerHandlers.push(h),
  };
  arrived = { connect: (h: (name: string, payload: string) => void) => this.eventHandlers.push(h) };

  call(callId: number, name: string, argsJson: string) {
    this.calls.push({ callId, name, body: argsJson, bytes: false });
  }
  callBytes(callId: number, name: string, base64: string) {
    this.calls.push({ callId, name, body: base64, bytes: true });
  }
  emitAll(event: string, payloadJson: string) {
    this.sent.push(["*", event, payloadJson]);
  }
  emitTo(label: string, event: string, payloadJson: string) {
    this.sent.push([label, event, payloadJson]);
  }
  answer(callId: number, ok: boolean, json: string) {
    for (const h of this.answerHandlers) h(callId, ok, json);
  }
  fire(name: string, payloadJson: string) {
    for (const h of this.eventHandlers) h(name, payloadJson);
  }
}

const meta = {
  wordCount: 0,
  lineCount: 0,
  blockCount: 0,
  capturedAt: "2026-01-01T00:00:00.000Z",
  os: "linux",
  modelId: "m",
  modelVersion: "1",
};

const noLoad: ByteLoader = () => Promise.reject(new Error("no load expected"));

function setup(load: ByteLoader = noLoad) {
  const native = new FakeNative();
  const connect = vi.fn(() => Promise.resolve(native as NativeObject));
  return { native, connect, bridge: createBridge(connect, load) };
}

async function settled() {
  await new Promise((resolve) => setTimeout(resolve, 0));
}

describe("invoke", () => {
  it.each([
    [
      "a result",
      true,
      '{"version":"0.1.0","os":"linux"}',
      { resolves: { version: "0.1.0", os: "linux" } },
    ],
    ["null", true, "null", { resolves: null }],
    ["a message", false, '"No screenshot is held"', { rejects: "No screenshot is held" }],
    [
      "an unknown command",
      false,
      '"unknown command `nope`"',
      { rejects: "unknown command `nope`" },
    ],
    ["a non-string failure", false, '{"x":1}', { rejects: '{"x":1}' }],
    [
      "a coded failure",
      false,
      '{"name":"DocumentError","code":"too_large","message":"This file is 300 MB."}',
      {
        rejectsWith: { name: "DocumentError", code: "too_large", message: "This file is 300 MB." },
      },
    ],
    [
      "an unreadable answer",
      true,
      "{oops",
      { rejectsMatching: /^invalid answer to `get_capture`: / },
    ],
  ])("hands on %s", async (_what, ok, json, expected) => {
    const { native, bridge } = setup();
    const answer = bridge.invoke("get_capture", { id: 7 });
    await settled();
    expect(native.calls).toEqual([
      { callId: 1, name: "get_capture", body: '{"id":7}', bytes: false },
    ]);
    native.answer(1, ok, json);
    if ("resolves" in expected) await expect(answer).resolves.toEqual(expected.resolves);
    else if ("rejects" in expected) await expect(answer).rejects.toBe(expected.rejects);
    else if ("rejectsWith" in expected) {
      const failure = await answer.catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(CommandError);
      expect(failure).toMatchObject(expected.rejectsWith);
    } else await expect(answer).rejects.toMatch(expected.rejectsMatching);
  });

  it("matches answers to calls by id, whatever their order, and connects once", async () => {
    const { native, bridge, connect } = setup();
    const first = bridge.invoke("app_info");
    const second = bridge.invoke("model_status");
    await settled();
    expect(native.calls.map((c) => [c.callId, c.name, c.body])).toEqual([
      [1, "app_info", "{}"],
      [2, "model_status", "{}"],
    ]);
    native.answer(2, true, '"second"');
    native.answer(99, true, '"stray"');
    native.answer(1, true, '"first"');
    await expect(first).resolves.toBe("first");
    await expect(second).resolves.toBe("second");
    expect(connect).toHaveBeenCalledTimes(1);
  });

  it("sends a byte body as base64 through callBytes", async () => {
    const { native, bridge } = setup();
    const bytes = new Uint8Array(70000).map((_, i) => (i * 7) % 256);
    void bridge.invoke("ocr_image", bytes);
    await settled();
    expect(native.calls).toHaveLength(1);
    const [call] = native.calls;
    expect([call.name, call.bytes]).toEqual(["ocr_image", true]);
    const decoded = Uint8Array.from(atob(call.body), (c) => c.charCodeAt(0));
    expect(decoded.length).toBe(bytes.length);
    expect(decoded.findIndex((b, i) => b !== bytes[i])).toBe(-1);
  });

  it("rejects every call with the message when the channel is missing", async () => {
    const bridge = createBridge(
      () => Promise.reject("The command channel is not available"),
      noLoad,
    );
    await expect(bridge.invoke("app_info")).rejects.toBe("The command channel is not available");
    await expect(bridge.emit("captures-changed")).rejects.toBe(
      "The command channel is not available",
    );
  });
});

describe("get_screenshot", () => {
  const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const text = (message: string) => new TextEncoder().encode(message).buffer as ArrayBuffer;
  const served = (status: number, contentType: string, body: ArrayBuffer) => () =>
    Promise.resolve({ status, contentType, body });
  it.each([
    ["PNG bytes", served(200, "image/png", png.buffer as ArrayBuffer), { resolves: png }],
    [
      "the message served as text",
      served(200, "text/plain; charset=utf-8", text("No screenshot is held")),
      { rejects: "No screenshot is held" },
    ],
    [
      "a message with an error status",
      served(404, "text/plain", text("gone")),
      { rejects: "gone" },
    ],
    [
      "an empty error",
      served(500, "", new ArrayBuffer(0)),
      { rejects: "cannot fetch the screenshot: status 500" },
    ],
    [
      "a failed request",
      () => Promise.reject("the request failed"),
      { rejects: "cannot fetch the screenshot: the request failed" },
    ],
  ])("answers %s from the app's scheme, not the channel", async (_what, respond, expected) => {
    const load = vi.fn(respond);
    const { native, bridge } = setup(load);
    const answer = bridge.invoke("get_screenshot");
    if ("resolves" in expected) await expect(answer).resolves.toEqual(expected.resolves);
    else await expect(answer).rejects.toBe(expected.rejects);
    expect(load).toHaveBeenCalledWith(kScreenshotUrl);
    expect(native.calls).toEqual([]);
  });
});

describe("jobs", () => {
  it("knows a job's id before the call leaves, so it can stop it before the answer", async () => {
    const { native, bridge } = setup();
    const first = bridge.startJob("download_model");
    const second = bridge.startJob("clean_capture", { id: 4, cleaners: ["tone"] });
    expect([first.id, second.id]).toEqual([1, 2]);
    const stopped = first.cancel();
    await settled();
    expect(native.calls.map((c) => [c.callId, c.name, c.body])).toEqual([
      [1, "download_model", "{}"],
      [2, "clean_capture", '{"id":4,"cleaners":["tone"]}'],
      [3, "cancel_job", '{"jobId":1}'],
    ]);
    native.answer(3, true, "true");
    native.answer(1, false, '"The model download was stopped."');
    await expect(stopped).resolves.toBe(true);
    await expect(first.result).rejects.toBe("The model download was stopped.");
  });
});

describe("events", () => {
  it("delivers events by name until unlistened", async () => {
    const { native, bridge } = setup();
    const navigate = vi.fn();
    const changed = vi.fn();
    const stop = await bridge.listen("navigate", navigate);
    await bridge.listen("captures-changed", changed);
    native.fire("navigate", '"settings"');
    native.fire("captures-changed", "");
    native.fire("model-progress", '{"received":1}');
    stop();
    native.fire("navigate", '"timeline"');
    expect(navigate.mock.calls).toEqual([[{ event: "navigate", payload: "settings" }]]);
    expect(changed.mock.calls).toEqual([[{ event: "captures-changed", payload: null }]]);
    bridge.unlisten("captures-changed", changed);
    native.fire("captures-changed", "null");
    expect(changed).toHaveBeenCalledTimes(1);
  });

  it("keeps delivering to the other listeners when one throws", async () => {
    const { native, bridge } = setup();
    const rethrown: unknown[] = [];
    const later = vi.spyOn(globalThis, "queueMicrotask").mockImplementation((task) => {
      try {
        task();
      } catch (error) {
        rethrown.push(error);
      }
    });
    const second = vi.fn();
    await bridge.listen("navigate", () => {
      throw new Error("listener broke");
    });
    await bridge.listen("navigate", second);
    native.fire("navigate", '"feedback"');
    expect(second).toHaveBeenCalledWith({ event: "navigate", payload: "feedback" });
    later.mockRestore();
    expect(rethrown).toMatchObject([{ message: "listener broke" }]);
  });

  it("sends events to every window or to one label as JSON", async () => {
    const { native, bridge } = setup();
    await bridge.emit("captures-changed");
    await bridge.emit("settings-changed");
    await bridge.emit_to("collect", "collect-region", { blocks: [], meta: meta });
    expect(native.sent).toEqual([
      ["*", "captures-changed", "null"],
      ["*", "settings-changed", "null"],
      ["collect", "collect-region", JSON.stringify({ blocks: [], meta })],
    ]);
  });
});

// Checked by the type check of `npm test`: each marked line must be refused, or tsc fails.
export function refusedByTheTypeCheck(bridge: Bridge) {
  // @ts-expect-error an unknown command
  void bridge.invoke("nope");
  // @ts-expect-error a missing argument
  void bridge.invoke("get_capture");
  // @ts-expect-error an argument of the wrong type
  void bridge.invoke("get_capture", { id: "7" });
  // @ts-expect-error a command that does not run as a job
  bridge.startJob("app_info");
  // @ts-expect-error an unknown event
  void bridge.listen("nope", () => {});
  // @ts-expect-error a payload of the wrong type
  void bridge.emit("navigate", 3);
  const os: Promise<string> = bridge.invoke("app_info").then((info) => info.os);
  return os;
}
