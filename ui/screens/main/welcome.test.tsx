import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import { capture, storeBridge } from "./test_store";
import { Welcome } from "./welcome";

const model = (state: string) => ({ state, id: "m", version: "v", size: 2497281120, error: null });

afterEach(cleanup);

describe("first-run setup", () => {
  it("walks Linux through two live steps and finishes onboarded", async () => {
    let state = "missing";
    const store = storeBridge([], {
      model_status: () => model(state),
      screen_permission: () => "not_required",
      save_setting: () => null,
      download_model: () => {
        state = "ready";
        return model("ready");
      },
    });
    const finished = vi.fn();
    render(<Welcome bridge={store.bridge} onFinish={finished} />);
    await waitFor(() => screen.getByText(/A one-time download of 2\.5 GB/));
    expect(screen.getAllByRole("heading", { level: 2 }).map((h) => h.textContent)).toEqual([
      "Download the reading model",
      "Try it",
    ]);
    expect(
      screen.getByRole<HTMLButtonElement>("button", { name: /Start using Vantu/ }).disabled,
    ).toBe(true);

    store.fire("model-progress", { received: 1248640560, total: 2497281120, phase: "downloading" });
    await waitFor(() => screen.getByText("1.2 GB of 2.5 GB"));
    fireEvent.click(screen.getByRole("button", { name: "Set up later" }));
    // "Set up later" is there until the model is in place.
    await waitFor(() => expect(finished).toHaveBeenCalledTimes(1));
    expect(store.callsOf("save_setting")).toEqual([{ key: "onboarded", value: "true" }]);
  });

  it("marks Try it done when a capture appears while the page is open", async () => {
    const store = storeBridge([], {
      model_status: () => model("ready"),
      screen_permission: () => "not_required",
      save_setting: () => null,
    });
    render(<Welcome bridge={store.bridge} onFinish={() => {}} />);
    await waitFor(() => screen.getByRole("button", { name: "Skip" }));
    expect(screen.getByText(/Press/).textContent).toContain("drag over any text");

    store.answer({ list_timeline: () => [capture(1, "2026-01-01T10:00:00.000Z", "First")] });
    store.fire("captures-changed");
    await waitFor(() => screen.getByText("That's it. Your captures are in the Captures list."));
    expect(screen.getByRole("button", { name: /Done/ })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Skip" })).toBeNull();
    expect(screen.getAllByRole("heading", { level: 2 }).map((h) => h.textContent)).toEqual([
      "Download the reading model (done)",
      "Try it (done)",
    ]);
  });
});
