import { act, cleanup, render } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CleaningProgress, CaptureRecord } from "../../bridge/records";
import { isStale, useCleaningController, type CleaningController } from "./cleaning_controller";
import type { CleaningPort } from "./cleaning_port";

afterEach(cleanup);

function capture(cleaners: string[] | null): CaptureRecord {
  return {
    id: 4,
    cleaned: cleaners && { cleaners, parts: [], report: {}, at: "" },
  } as unknown as CaptureRecord;
}

describe("stale", () => {
  it.each([
    [["secrets"], ["secrets", "personal"], true],
    [["secrets"], ["secrets"], false],
    [null, [], false],
    [["secrets"], [], true],
    [null, ["tone"], true],
    [["personal", "secrets"], ["secrets", "personal"], false],
  ])("cleaned with %j, active %j: %s", (made, active, expected) => {
    expect(isStale(capture(made), active)).toBe(expected);
  });

  it("is false without a capture", () => {
    expect(isStale(null, ["secrets"])).toBe(false);
  });
});

/** A port whose jobs the test finishes by hand. */
function fakePort() {
  const jobs: {
    cleaners: string[];
    progress: (p: CleaningProgress) => void;
    resolve: (r: CaptureRecord) => void;
    reject: (e: unknown) => void;
    cancel: ReturnType<typeof vi.fn>;
  }[] = [];
  const port: CleaningPort = {
    cleanCapture(_id, cleaners, progress) {
      let resolve!: (r: CaptureRecord) => void;
      let reject!: (e: unknown) => void;
      const result = new Promise<CaptureRecord>((yes, no) => ((resolve = yes), (reject = no)));
      const cancel = vi.fn(() => reject("Stopped. Nothing was copied."));
      jobs.push({ cleaners, progress, resolve, reject, cancel });
      return { result, cancel };
    },
  };
  return { port, jobs };
}

function mount(port: CleaningPort, settings: string[]) {
  const bridge = {
    invoke: vi.fn(() => Promise.resolve(null)),
    emit: vi.fn(() => Promise.resolve()),
  };
  const seen: { current: CleaningController } = {} as never;
  function Probe() {
    seen.current = useCleaningController(bridge as never, port, settings);
    return null;
  }
  const view = render(<Probe />);
  return { bridge, seen, view };
}

describe("cleaning controller", () => {
  it("starts from the settings and saves a choice as the default for every window", async () => {
    const { port } = fakePort();
    const { bridge, seen } = mount(port, ["tone", "secrets", "bogus"]);
    expect(seen.current.chosen).toEqual(["secrets", "tone"]);
    await act(async () => seen.current.choose(["reword", "personal"]));
    expect(seen.current.active).toEqual(["personal", "reword"]);
    expect(bridge.invoke).toHaveBeenCalledWith("save_setting", {
      key: "cleaners",
      value: ["personal", "reword"],
    });
    expect(bridge.emit).toHaveBeenCalledWith("settings-changed");
  });

  it("shows progress, gives the cleaned capture and announces it", async () => {
    const { port, jobs } = fakePort();
    const { bridge, seen } = mount(port, ["secrets", "personal"]);
    let done!: Promise<CaptureRecord | null>;
    void act(() => void (done = seen.current.run(capture(null))));
    expect(seen.current.cleaning).toEqual({ line: "Getting ready to clean", value: null });
    expect(jobs[0].cleaners).toEqual(["secrets", "personal"]);
    void act(() => jobs[0].progress({ cleaner: "personal", done: 1, total: 3 }));
    expect(seen.current.cleaning).toEqual({ line: "Hiding personal details · 2 of 3", value: 33 });
    void act(() => jobs[0].progress({ cleaner: "secrets", done: 0, total: 0 }));
    expect(seen.current.cleaning).toEqual({ line: "Hiding secrets", value: null });
    const cleaned = capture(["secrets", "personal"]);
    await act(async () => jobs[0].resolve(cleaned));
    await expect(done).resolves.toBe(cleaned);
    expect(seen.current.cleaning).toBeNull();
    expect(bridge.emit).toHaveBeenCalledWith("captures-changed");
  });

  it("is silent when stopped and shows any other failure", async () => {
    const { port, jobs } = fakePort();
    const { seen, view } = mount(port, ["secrets"]);
    let done!: Promise<CaptureRecord | null>;
    void act(() => void (done = seen.current.run(capture(null))));
    await act(async () => seen.current.stop());
    await expect(done).resolves.toBeNull();
    expect([seen.current.error, seen.current.cleaning]).toEqual([null, null]);

    void act(() => void (done = seen.current.run(capture(null))));
    await act(async () => jobs[1].reject("The model runner failed"));
    await expect(done).resolves.toBeNull();
    expect(seen.current.error).toBe("The model runner failed");

    void act(() => void seen.current.run(capture(null)));
    expect(seen.current.error).toBeNull();
    view.unmount();
    expect(jobs[2].cancel).toHaveBeenCalled();
  });

  it("a new run stops the one still running", async () => {
    const { port, jobs } = fakePort();
    const { seen } = mount(port, ["secrets"]);
    let first!: Promise<CaptureRecord | null>;
    void act(() => void (first = seen.current.run(capture(null))));
    void act(() => void seen.current.run(capture(null)));
    expect(jobs[0].cancel).toHaveBeenCalled();
    await expect(first).resolves.toBeNull();
    expect(seen.current.cleaning).toEqual({ line: "Getting ready to clean", value: null });
  });
});
