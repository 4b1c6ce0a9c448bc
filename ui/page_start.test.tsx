import { cleanup, fireEvent, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Bridge, EventHandler } from "./bridge/bridge";
import { startPage } from "./page_start";

/** A bridge whose app_info answer is chosen by the test and whose events the test fires. */
function fakeBridge(appInfo: () => Promise<unknown>) {
  const listeners = new Map<string, EventHandler<unknown>>();
  const bridge: Bridge = {
    invoke: vi.fn((name: string) =>
      name === "app_info" ? appInfo() : Promise.reject("unexpected"),
    ) as Bridge["invoke"],
    listen: vi.fn(async (name: string, handler: EventHandler<unknown>) => {
      listeners.set(name, handler as EventHandler<unknown>);
      return () => listeners.delete(name);
    }) as Bridge["listen"],
    unlisten: vi.fn(),
    emit: vi.fn(),
    emit_to: vi.fn(),
  };
  const fire = (name: string, payload: unknown) => listeners.get(name)?.({ event: name, payload });
  return { bridge, fire, listeners };
}

const linux = () => Promise.resolve({ version: "0.1.0", os: "linux" });

function root() {
  document.body.innerHTML = '<div id="app"></div>';
  return document.getElementById("app")!;
}

afterEach(() => {
  cleanup();
  document.documentElement.className = "";
  for (const key of Object.keys(document.documentElement.dataset))
    delete document.documentElement.dataset[key];
});

describe("page start", () => {
  it.each([
    ["#/overlay?mode=single", "Capture overlay", false],
    ["#/panel?id=42", "Result panel", true],
    ["#/collect", "Collect session", true],
    ["#/documents", "Documents", true],
    ["#/main/settings", "Settings", false],
    ["#/main/", "Captures", false],
    ["#/main/welcome", "Welcome to Vantu", false],
    ["#/main/feedback", "Send feedback", false],
  ])("%s shows %s (floating: %s)", async (hash, heading, floating) => {
    const { bridge } = fakeBridge(linux);
    await startPage(root(), hash, bridge);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe(heading);
    expect(document.documentElement.classList.contains("floating")).toBe(floating);
    expect(document.documentElement.dataset.os).toBe("linux");
  });

  it("shows nothing on the engine route", async () => {
    const { bridge } = fakeBridge(linux);
    const app = root();
    await startPage(app, "#/engine", bridge);
    expect(app.childNodes).toHaveLength(0);
  });

  it("shows the page even when app_info fails", async () => {
    const { bridge } = fakeBridge(() => Promise.reject("The command channel is not available"));
    await startPage(root(), "#/panel?id=7", bridge);
    expect(screen.getByText("Capture 7")).toBeTruthy();
    expect(document.documentElement.dataset.os).toBeUndefined();
  });
});

describe("main window", () => {
  it("starts on the hash route with its banner and selection", async () => {
    const { bridge } = fakeBridge(linux);
    await startPage(root(), "#/main/timeline?select=12&error=No%20display%20found", bridge);
    expect(screen.getByRole("heading").textContent).toBe("Captures");
    expect(screen.getByRole("alert").textContent).toBe("No display found");
    expect(screen.getByText("Selected capture 12")).toBeTruthy();
  });

  it("follows navigate events, and the sidebar clears banner and selection", async () => {
    const { bridge, fire, listeners } = fakeBridge(linux);
    await startPage(root(), "#/main/", bridge);
    await waitFor(() => expect(listeners.has("navigate")).toBe(true));

    fire("navigate", "settings?error=Control%2BShift%2BG%20is%20taken");
    await waitFor(() => expect(screen.getByRole("heading").textContent).toBe("Settings"));
    expect(screen.getByRole("alert").textContent).toBe("Control+Shift+G is taken");
    expect(screen.getByRole("button", { name: "Settings" }).getAttribute("aria-current")).toBe(
      "page",
    );

    fire("navigate", "timeline?select=5&error=boom");
    await waitFor(() => expect(screen.getByText("Selected capture 5")).toBeTruthy());

    fireEvent.click(screen.getByRole("button", { name: "Captures" }));
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    expect(screen.queryByText(/Selected capture/)).toBeNull();

    fire("navigate", "welcome");
    await waitFor(() => expect(screen.getByRole("heading").textContent).toBe("Welcome to Vantu"));
    expect(screen.queryByRole("navigation")).toBeNull();
  });
});
