import { describe, expect, it } from "vitest";
import { downloadView } from "./model_download";
import type { ModelProgress } from "../../bridge/records";
import type { ModelStatus } from "../../bridge/channel";

const status = (state: ModelStatus["state"]): ModelStatus => ({
  state,
  id: "qwen3-4b-instruct-2507",
  version: "q4_k_m",
  size: 2497281120,
  error: null,
});
const progress = (phase: ModelProgress["phase"], received: number, total = 2497281120) => ({
  phase,
  received,
  total,
});

describe("downloadView", () => {
  it.each([
    [
      "idle without a download",
      status("missing"),
      null,
      false,
      { running: false, value: null, text: null },
    ],
    [
      "busy before the first payload",
      status("missing"),
      null,
      true,
      { running: true, value: 0, text: null },
    ],
    [
      "downloading",
      status("partial"),
      progress("downloading", 1248640560),
      true,
      { running: true, value: 50, text: "1.2 GB of 2.5 GB" },
    ],
    [
      "a payload from another window's download",
      status("partial"),
      progress("downloading", 500000000),
      false,
      { running: true, value: 20, text: "0.5 GB of 2.5 GB" },
    ],
    [
      "more than the total",
      status("partial"),
      progress("downloading", 3e9),
      true,
      { running: true, value: 100, text: "3.0 GB of 2.5 GB" },
    ],
    [
      "an unknown total",
      status("partial"),
      progress("downloading", 1e9, 0),
      true,
      { running: true, value: 0, text: "1.0 GB of 0.0 GB" },
    ],
    [
      "checking",
      status("partial"),
      progress("verifying", 2497281120),
      true,
      { running: true, value: null, text: "Checking the file…" },
    ],
    [
      "ready after the download",
      status("ready"),
      progress("ready", 2497281120),
      false,
      { running: false, value: 100, text: "2.5 GB of 2.5 GB" },
    ],
  ])("%s", (_what, model, payload, busy, expected) => {
    expect(downloadView(model, payload, busy)).toEqual(expected);
  });
});
