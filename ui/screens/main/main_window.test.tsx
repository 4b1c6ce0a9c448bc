import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it } from "vitest";
import { MainWindow } from "./main_window";
import { capture, storeBridge } from "./test_store";

const stored = () => [
  capture(5, "2026-01-05T10:00:00.000Z", "Fifth"),
  capture(12, "2026-01-12T10:00:00.000Z", "Twelfth"),
];

const heading = () => screen.getByRole("heading", { level: 1 }).textContent;
const selected = () =>
  screen
    .queryAllByRole("option")
    .filter((o) => o.getAttribute("aria-selected") === "true")
    .map((o) => o.id);

afterEach(cleanup);

describe("main window", () => {
  it("starts on the hash route with its banner and selection", async () => {
    const store = storeBridge(stored());
    render(
      <MainWindow start="timeline?select=5&error=No%20display%20found" bridge={store.bridge} />,
    );
    expect(heading()).toBe("Captures");
    expect(screen.getByRole("alert").textContent).toContain(
      "Capture didn't start. No display found",
    );
    await waitFor(() => expect(selected()).toEqual(["capture-5"]));
  });

  it("follows navigate events; the sidebar clears banner and selection", async () => {
    const store = storeBridge(stored(), { model_status: () => ({ state: "missing", size: 0 }) });
    render(<MainWindow start="" bridge={store.bridge} />);
    await waitFor(() => expect(selected()).toEqual(["capture-12"]));

    store.fire("navigate", "settings?error=Control%2BShift%2BG%20is%20taken");
    await waitFor(() => expect(heading()).toBe("Settings"));
    expect(screen.getByText("Control+Shift+G is taken")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Settings" }).getAttribute("aria-current")).toBe(
      "page",
    );

    store.fire("navigate", "timeline?select=5&error=boom");
    await waitFor(() => expect(selected()).toEqual(["capture-5"]));
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    fireEvent.click(screen.getByRole("button", { name: "Captures" }));
    await waitFor(() => expect(heading()).toBe("Captures"));
    expect(screen.queryByText(/boom/)).toBeNull();

    store.fire("navigate", "welcome");
    await waitFor(() => expect(heading()).toBe("Welcome to Vantu"));
    expect(screen.queryByRole("navigation")).toBeNull();
  });

  it("shows the capture shortcut in the sidebar and a failed capture as a toast", async () => {
    const store = storeBridge(stored(), {
      start_capture: () => {
        throw "No display found";
      },
    });
    render(<MainWindow start="feedback" bridge={store.bridge} />);
    const captureButton = await screen.findByRole("button", { name: /^Capture(?!s)/ });
    await waitFor(() => expect(captureButton.textContent).toContain("Shift"));
    fireEvent.click(captureButton);
    await waitFor(() =>
      expect(screen.getByRole("alert").textContent).toContain("No display found"),
    );
  });
});
