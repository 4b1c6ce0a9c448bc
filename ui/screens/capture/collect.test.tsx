import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";
import { ToastProvider } from "../common/toasts";
import { CollectSession } from "./collect";
import { fakeBridge, type Answers } from "../../testing/fake_bridge";

afterEach(cleanup);

const area = (text: string) => ({ blocks: [], meta: { capturedAt: text } });

function mount(extra: Answers = {}) {
  const store = new Map<number, unknown>();
  let nextId = 1;
  const fake = fakeBridge({
    app_info: { version: "0.1.0", os: "linux" },
    load_settings: { defaultFormat: "rich", cleaners: [], collectShortcut: "Control+Shift+Alt+G" },
    start_capture: null,
    // The native upsert: a session without areas is deleted, a gone one is made anew.
    save_session: async (args) => {
      await new Promise((resolve) => setTimeout(resolve, 5));
      const id = args.id as number | null;
      if ((args.parts as unknown[]).length === 0) {
        if (id !== null) store.delete(id);
        return null;
      }
      if (id !== null && store.has(id)) {
        store.set(id, args.parts);
        return id;
      }
      store.set(nextId, args.parts);
      return nextId++;
    },
    area_views: (args) =>
      (args.parts as { meta: { capturedAt: string } }[]).map((p) => ({
        title: p.meta.capturedAt,
        plain: `${p.meta.capturedAt}\n\nbody of ${p.meta.capturedAt}`,
      })),
    copy_captures: { copied: true, format: "rich", words: 4 },
    close_window: null,
    ...extra,
  });
  render(
    <ToastProvider>
      <CollectSession bridge={fake.bridge} />
    </ToastProvider>,
  );
  return { ...fake, store };
}

describe("collect session", () => {
  it("starts one area at once and saves areas arriving together as one session", async () => {
    const fake = mount();
    await waitFor(() => expect(fake.argsOf("start_capture")).toEqual([{ mode: "collect" }]));
    await screen.findByLabelText("Control Shift Alt G");
    fake.fire("collect-region", area("One"));
    fake.fire("collect-region", area("Two"));
    await screen.findByText("2 areas · saved");
    await waitFor(() =>
      expect([...fake.store.entries()]).toEqual([[1, [area("One"), area("Two")]]]),
    );
    // The second save knows the id the first one made.
    expect(fake.argsOf("save_session").map((args) => args.id)).toEqual([null, 1]);
    expect(await screen.findByText("body of Two")).toBeTruthy();
    fake.fire("collect-shortcut", null);
    await waitFor(() => expect(fake.argsOf("start_capture")).toHaveLength(2));
  });

  it("reorders, removes, re-creates a deleted session, and copies it as one", async () => {
    const fake = mount();
    for (const name of ["One", "Two", "Three"]) fake.fire("collect-region", area(name));
    await screen.findByText("3 areas · saved");
    fireEvent.click(screen.getByRole("button", { name: "Move area 2 up" }));
    await waitFor(() =>
      expect(fake.store.get(1)).toEqual([area("Two"), area("One"), area("Three")]),
    );
    fake.store.delete(1);
    fireEvent.click(screen.getByRole("button", { name: "Remove area 3" }));
    await waitFor(() => expect(fake.store.get(2)).toEqual([area("Two"), area("One")]));
    fireEvent.click(screen.getByRole("button", { name: /Copy all/ }));
    expect(await screen.findByText("Copied 2 areas as rich text")).toBeTruthy();
    expect(fake.argsOf("copy_captures")).toEqual([
      { ids: [2], format: "rich", version: "original" },
    ]);
  });

  it("cleans the saved session before copying it, and copies nothing it could not save", async () => {
    const fake = mount({
      load_settings: { defaultFormat: "plain", cleaners: ["tone"], collectShortcut: "" },
      clean_capture: (args) => ({ id: args.id, cleaned: { cleaners: ["tone"] } }),
    });
    fake.fire("collect-region", area("One"));
    await screen.findByText("1 area · saved");
    fireEvent.click(await screen.findByRole("button", { name: /Clean and copy/ }));
    expect(await screen.findByText("Cleaned and copied 1 area as plain text")).toBeTruthy();
    expect(fake.argsOf("clean_capture")).toEqual([{ id: 1, cleaners: ["tone"] }]);
    expect(fake.argsOf("copy_captures")).toEqual([
      { ids: [1], format: "plain", version: "cleaned" },
    ]);
    cleanup();

    const failing = mount({ save_session: () => Promise.reject("disk full") });
    failing.fire("collect-region", area("One"));
    await screen.findAllByText("Couldn't save the session: disk full");
    fireEvent.click(screen.getByRole("button", { name: /Copy all/ }));
    await waitFor(() =>
      expect(screen.getAllByText("Couldn't save the session: disk full")).toHaveLength(2),
    );
    expect(failing.names()).not.toContain("copy_captures");
  });

  it("discards after a confirmation that counts the areas", async () => {
    const fake = mount();
    fake.fire("collect-region", area("One"));
    await screen.findByText("1 area · saved");
    fireEvent.click(screen.getByRole("button", { name: "Discard session" }));
    expect(screen.getByText("The 1 area will be removed from Captures too.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Discard" }));
    await waitFor(() => expect(fake.argsOf("close_window")).toEqual([{ label: "collect" }]));
    expect(fake.store.size).toBe(0);
  });
});
