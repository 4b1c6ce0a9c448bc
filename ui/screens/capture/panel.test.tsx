import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";
import type { CaptureRecord } from "../../bridge/records";
import { ResultPanel } from "./panel";
import { fakeBridge, type Answers } from "../../testing/fake_bridge";

afterEach(cleanup);

const kRecord = {
  id: 5,
  createdAt: "2026-01-01T09:05:00.000Z",
  format: "markdown",
  wordCount: 3,
  parts: [{ blocks: [], meta: {} }],
  cleaned: null,
  title: "Quarterly report",
} as unknown as CaptureRecord;

function answers(extra: Answers = {}): Answers {
  return {
    get_capture: kRecord,
    app_info: { version: "0.1.0", os: "linux" },
    load_settings: { defaultFormat: "plain", cleaners: [] },
    read_last_auto_copy: { id: 5, auto: "copied", message: null },
    render_parts: (args) => ({ format: args.format, text: `as ${args.format}`, html: null }),
    copy_captures: (args) => ({ copied: true, format: args.format, words: 3 }),
    close_window: null,
    open_main: null,
    ...extra,
  };
}

function mount(extra?: Answers) {
  const fake = fakeBridge(answers(extra));
  render(<ResultPanel captureId="5" bridge={fake.bridge} />);
  return fake;
}

describe("result panel", () => {
  it("opens on the saved format with the copy outcome; digits switch formats without copying", async () => {
    const fake = mount();
    expect(await screen.findByText("as markdown")).toBeTruthy();
    expect(screen.getByRole("status").textContent).toBe("Copied as Markdown");
    expect(screen.getByRole("tab", { selected: true }).textContent).toBe("Markdown");
    fireEvent.keyDown(window, { key: "4" });
    expect(await screen.findByText("as visual")).toBeTruthy();
    expect(fake.names()).not.toContain("copy_captures");
    expect(screen.getByRole("tabpanel", { name: "Visual preview" })).toBeTruthy();
  });

  it("copies on Control-C unless text is selected, and ignores a copy while one runs", async () => {
    let release: (value: unknown) => void = () => {};
    const fake = mount({
      copy_captures: () => new Promise((resolve) => (release = resolve)),
    });
    const preview = await screen.findByText("as markdown");
    const range = document.createRange();
    range.selectNodeContents(preview);
    window.getSelection()!.addRange(range);
    fireEvent.keyDown(window, { key: "c", ctrlKey: true });
    expect(fake.argsOf("copy_captures")).toHaveLength(0);
    window.getSelection()!.removeAllRanges();
    fireEvent.keyDown(window, { key: "c", ctrlKey: true });
    fireEvent.keyDown(window, { key: "Enter" });
    await waitFor(() => expect(fake.argsOf("copy_captures")).toHaveLength(1));
    expect(fake.argsOf("copy_captures")[0]).toEqual({
      ids: [5],
      format: "markdown",
      version: "original",
    });
    release({ copied: false, reason: "clipboard", message: "The clipboard is busy." });
    await waitFor(() =>
      expect(screen.getByRole("status").textContent).toBe("The clipboard is busy."),
    );
  });

  it("cleans and copies by itself after a capture with cleaners", async () => {
    const cleaned = {
      ...kRecord,
      cleaned: { cleaners: ["secrets"], parts: [], report: {}, at: "" },
    };
    const fake = mount({
      read_last_auto_copy: { id: 5, auto: "cleaning", message: null },
      load_settings: { defaultFormat: "plain", cleaners: ["secrets"] },
      clean_capture: cleaned,
    });
    await waitFor(() =>
      expect(screen.getByRole("status").textContent).toBe("Cleaned and copied as Markdown"),
    );
    expect(fake.argsOf("clean_capture")[0]).toMatchObject({ id: 5, cleaners: ["secrets"] });
    expect(fake.argsOf("copy_captures")).toEqual([
      { ids: [5], format: "markdown", version: "cleaned" },
    ]);
    expect(screen.getByRole("radio", { name: "Cleaned" }).getAttribute("aria-checked")).toBe(
      "true",
    );
  });

  it("shows a deleted capture as unavailable, and opens a capture in Captures", async () => {
    mount({ get_capture: null });
    expect(await screen.findByText("This capture isn't available")).toBeTruthy();
    expect(screen.getByText("It may have been deleted from your captures.")).toBeTruthy();
    cleanup();
    const fake = mount();
    await screen.findByText("as markdown");
    fireEvent.keyDown(window, { key: "o", ctrlKey: true });
    await waitFor(() => expect(fake.argsOf("close_window")).toEqual([{ label: "panel" }]));
    expect(fake.argsOf("open_main")).toEqual([{ route: "timeline?select=5" }]);
  });
});
