import { describe, expect, it } from "vitest";
import { fakeBridge } from "../../testing/fake_bridge";
import type { CleaningProgress } from "../../bridge/records";
import { nativeCleaning } from "./cleaning_port";

// A command answer the test settles by hand, so progress can arrive while the job runs.
function held() {
  let settle!: (value: unknown) => void;
  const promise = new Promise((resolve) => (settle = resolve));
  return { promise, settle };
}

describe("native cleaning port", () => {
  it("passes on only its own job's progress, stops listening when done, and cancels by id", async () => {
    const answers = [held(), held()];
    const fake = fakeBridge({
      clean_capture: ({ id }) => answers[id === 4 ? 0 : 1].promise,
    });
    const port = nativeCleaning(fake.bridge);
    const seen: [string, CleaningProgress][] = [];
    const capture = port.cleanCapture(4, ["secrets"], (p) => seen.push(["capture", p]));
    const parts = port.cleanCapture(5, ["tone"], (p) => seen.push(["parts", p]));
    expect(fake.callsOf("clean_capture")).toEqual([
      { id: 4, cleaners: ["secrets"] },
      { id: 5, cleaners: ["tone"] },
    ]);
    await Promise.resolve();

    fake.fire("cleaning-progress", { cleaner: "tone", done: 0, total: 2, jobId: 2 });
    fake.fire("cleaning-progress", { cleaner: "secrets", done: 1, total: 3, jobId: 1 });
    expect(seen.map(([job, p]) => [job, p.cleaner, p.done])).toEqual([
      ["parts", "tone", 0],
      ["capture", "secrets", 1],
    ]);

    answers[0].settle({ id: 4 });
    await capture.result;
    fake.fire("cleaning-progress", { cleaner: "secrets", done: 3, total: 3, jobId: 1 });
    expect(seen).toHaveLength(2);

    parts.cancel();
    expect(fake.callsOf("cancel_job")).toEqual([{ jobId: 2 }]);
  });
});
