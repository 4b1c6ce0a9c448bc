import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ToastProvider } from "../common/toasts";
import { Timeline } from "./timeline";
import { capture, storeBridge } from "./test_store";

const today = (h: number, m = 0) => new Date(new Date().setHours(h, m, 0, 0)).toISOString();

const three = () => [
  capture(1, today(0, 1), "Oldest note"),
  capture(2, today(0, 2), "Middle note"),
  capture(3, today(0, 3), "Newest note"),
];

function show(store: ReturnType<typeof storeBridge>, select: number | null = null) {
  render(
    <ToastProvider>
      <Timeline bridge={store.bridge} banner={null} select={select} onDismissBanner={() => {}} />
    </ToastProvider>,
  );
}

const option = (title: string) => screen.getByRole("option", { name: new RegExp(title) });
const selectedTitles = () =>
  screen
    .getAllByRole("option")
    .filter((o) => o.getAttribute("aria-selected") === "true")
    .map((o) => o.querySelector(".row-title")!.textContent);

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("captures list", () => {
  it("selects the newest capture, or the one the route names", async () => {
    const store = storeBridge(three());
    show(store);
    await waitFor(() => expect(selectedTitles()).toEqual(["Newest note"]));
    cleanup();
    show(storeBridge(three()), 1);
    await waitFor(() => expect(selectedTitles()).toEqual(["Oldest note"]));
  });

  it("shows a single cleaned capture's report beside the version switch", async () => {
    const store = storeBridge([
      capture(1, today(0, 1), "Plain note"),
      capture(2, today(0, 2), "Cleaned note", {
        cleaned: true,
        cleanedSummary: "2 details hidden",
      }),
    ]);
    show(store);
    await waitFor(() => expect(screen.getByText("2 details hidden")).toBeTruthy());
    expect(screen.getByRole("radiogroup", { name: "Version" })).toBeTruthy();
    fireEvent.click(option("Plain"), { ctrlKey: true });
    await waitFor(() => expect(screen.getByRole("heading", { name: "2 captures" })).toBeTruthy());
    expect(screen.queryByText("2 details hidden")).toBeNull();
  });

  it("copies two captures picked oldest first in list order, newest first", async () => {
    const store = storeBridge(three());
    show(store);
    await waitFor(() => option("Oldest"));
    fireEvent.click(option("Oldest"));
    fireEvent.click(option("Newest"), { ctrlKey: true });
    await waitFor(() => expect(screen.getByRole("heading", { name: "2 captures" })).toBeTruthy());
    fireEvent.click(screen.getByRole("button", { name: /Copy 2/ }));
    await waitFor(() => expect(screen.getByText("Copied 2 captures as plain text")).toBeTruthy());
    expect(store.callsOf("copy_captures")).toEqual([
      { ids: [3, 1], format: "plain", version: "cleaned" },
    ]);
    expect(store.callsOf("preview_captures").slice(-1)[0]).toEqual({
      ids: [3, 1],
      format: "plain",
      version: "cleaned",
    });
  });

  it("deletes with the Delete key, selects the next one, and undoes with the old ids", async () => {
    const store = storeBridge(three());
    show(store);
    await waitFor(() => option("Middle"));
    fireEvent.click(option("Newest"));
    fireEvent.click(option("Middle"), { shiftKey: true });
    fireEvent.keyDown(document.body, { key: "Delete" });
    await waitFor(() => expect(screen.getByText("2 captures deleted")).toBeTruthy());
    expect(store.rows().map((row) => row.id)).toEqual([1]);
    expect(selectedTitles()).toEqual(["Oldest note"]);
    expect(store.emitted.map((e) => e.name)).toEqual(["captures-changed"]);

    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    await waitFor(() => expect(selectedTitles()).toEqual(["Newest note", "Middle note"]));
    expect(store.callsOf("restore_capture").map((c) => (c.record as { id: number }).id)).toEqual([
      3, 2,
    ]);
    expect(store.emitted.map((e) => e.name)).toEqual(["captures-changed", "captures-changed"]);
  });

  it("selects the new last capture after deleting the last one", async () => {
    const store = storeBridge(three());
    show(store);
    await waitFor(() => option("Oldest"));
    fireEvent.click(option("Oldest"));
    fireEvent.click(screen.getByRole("button", { name: "Delete this capture" }));
    await waitFor(() => expect(selectedTitles()).toEqual(["Middle note"]));
  });

  it("moves with the arrow keys and stops at the ends", async () => {
    show(storeBridge(three()));
    await waitFor(() => expect(selectedTitles()).toEqual(["Newest note"]));
    fireEvent.keyDown(document.body, { key: "ArrowUp" });
    expect(selectedTitles()).toEqual(["Newest note"]);
    fireEvent.keyDown(document.body, { key: "ArrowDown" });
    fireEvent.keyDown(document.body, { key: "ArrowDown" });
    fireEvent.keyDown(document.body, { key: "ArrowDown" });
    expect(selectedTitles()).toEqual(["Oldest note"]);
    fireEvent.keyDown(document.body, { key: "a", ctrlKey: true });
    expect(selectedTitles()).toHaveLength(3);
  });

  it("searches once, 120 ms after the last keystroke, and at once when cleared", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const store = storeBridge(three());
    show(store);
    await waitFor(() => option("Oldest"));
    const field = screen.getByRole("searchbox", { name: "Search captured text" });
    const searches = () => store.callsOf("list_timeline").map((c) => c.search);
    const before = searches().length;
    for (const text of ["M", "Mi", "Mid"]) {
      fireEvent.input(field, { target: { value: text } });
      await act(async () => {
        await vi.advanceTimersByTimeAsync(50);
      });
    }
    expect(searches().length).toBe(before);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(120);
    });
    expect(searches().slice(before)).toEqual(["Mid"]);
    fireEvent.input(field, { target: { value: "" } });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(searches().slice(before)).toEqual(["Mid", ""]);
  });

  it.each([
    [
      "a search in the pinned list",
      "pinned",
      "zebra",
      "No matches",
      "Nothing pinned contains \u201czebra\u201d.",
    ],
    [
      "a search in everything",
      "all",
      "zebra",
      "No matches",
      "Nothing you've captured contains \u201czebra\u201d.",
    ],
    [
      "the pinned list",
      "pinned",
      "",
      "Nothing pinned yet",
      "Pin a capture to keep it, whatever your retention setting.",
    ],
  ])("says what is empty: %s", async (_what, filter, search, headline, sentence) => {
    show(storeBridge(three()));
    await waitFor(() => option("Oldest"));
    if (filter === "pinned") fireEvent.click(screen.getByRole("radio", { name: "Pinned" }));
    if (search) fireEvent.input(screen.getByRole("searchbox"), { target: { value: search } });
    const card = await screen.findByRole("status", {}, { timeout: 2000 });
    await waitFor(() => expect(within(card).getByRole("heading").textContent).toBe(headline));
    expect(within(card).getByText(sentence)).toBeTruthy();
  });

  it("offers a first capture with the shortcut when nothing is stored", async () => {
    const store = storeBridge([], { start_capture: () => null });
    show(store);
    await waitFor(() => screen.getByText("Nothing captured yet"));
    fireEvent.click(screen.getByRole("button", { name: "Capture text" }));
    expect(screen.getByLabelText("Control Shift G")).toBeTruthy();
    await waitFor(() => expect(store.callsOf("start_capture")).toEqual([{ mode: "single" }]));
  });

  it("pins the selected capture", async () => {
    const store = storeBridge(three());
    show(store);
    await waitFor(() => expect(selectedTitles()).toEqual(["Newest note"]));
    fireEvent.click(screen.getByRole("button", { name: "Pin" }));
    await waitFor(() => screen.getByText("Pinned. It stays whatever your retention setting."));
    expect(screen.getByRole("button", { name: "Unpin" }).getAttribute("aria-pressed")).toBe("true");
  });
});
