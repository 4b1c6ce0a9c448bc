import { cleanup, screen } from "@testing-library/preact";
import { render } from "preact";
import { afterEach, describe, expect, it } from "vitest";
import { kWarmHash, startHash, startPage } from "./page_start";
import { fakeBridge } from "./testing/fake_bridge";

const linux = () => fakeBridge({ app_info: () => ({ version: "0.1.0", os: "linux" }) });

function root() {
  document.body.innerHTML = '<div id="app"></div>';
  return document.getElementById("app")!;
}

afterEach(() => {
  // startPage renders on its own, outside Testing Library: the page is unmounted here, so that
  // nothing it started outlives the test.
  const app = document.getElementById("app");
  if (app) render(null, app);
  cleanup();
  document.documentElement.className = "";
  for (const key of Object.keys(document.documentElement.dataset))
    delete document.documentElement.dataset[key];
});

describe("page start", () => {
  it.each([
    ["#/documents", "Documents", true],
    ["#/main/settings", "Settings", false],
    ["#/main/", "Captures", false],
    ["#/main/welcome", "Welcome to Vantu", false],
    ["#/main/feedback", "Send feedback", false],
  ])("%s shows %s (floating: %s)", async (hash, heading, floating) => {
    const { bridge } = linux();
    await startPage(root(), hash, bridge);
    expect(screen.getByRole("region", { name: heading })).toBeTruthy();
    expect(document.documentElement.classList.contains("floating")).toBe(floating);
    expect(document.documentElement.dataset.os).toBe("linux");
  });

  it.each([
    ["#/overlay?mode=single", "application", /^Drag over the text to copy/, false],
    ["#/panel?id=42", "region", "Result", true],
    ["#/collect", "region", "Collect", true],
  ])("%s shows its window (floating: %s)", async (hash, role, name, floating) => {
    const { bridge } = linux();
    await startPage(root(), hash, bridge);
    expect(screen.getByRole(role, { name })).toBeTruthy();
    expect(document.documentElement.classList.contains("floating")).toBe(floating);
  });

  it("follows the colour scheme the app draws every window in", async () => {
    const fake = linux();
    document.documentElement.dataset.theme = "light";
    await startPage(root(), "#/collect", fake.bridge);
    fake.fire("appearance-changed", "dark");
    expect(document.documentElement.dataset.theme).toBe("dark");
    fake.fire("appearance-changed", "light");
    expect(document.documentElement.dataset.theme).toBe("light");
  });

  it("shows nothing on the engine route", async () => {
    const { bridge } = linux();
    const app = root();
    await startPage(app, "#/engine", bridge);
    expect(app.textContent).toBe("");
    expect(app.querySelector("section, main, [role]")).toBeNull();
  });

  it("shows the page even when app_info fails", async () => {
    const { bridge } = fakeBridge({
      app_info: () => {
        throw "The command channel is not available";
      },
    });
    await startPage(root(), "#/main/feedback", bridge);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Send feedback");
    expect(document.documentElement.dataset.os).toBeUndefined();
  });

  it("a window made ahead of need waits, transparent, for the route it is given", async () => {
    window.location.hash = kWarmHash;
    const started = startHash(window);
    let hash: string | null = null;
    void started.then((given) => (hash = given));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(hash).toBeNull();
    expect(document.documentElement.dataset.page).toBe("warm");

    window.location.hash = "#/panel?id=7";
    expect(await started).toBe("#/panel?id=7");
    const { bridge } = linux();
    await startPage(root(), await started, bridge);
    expect(document.documentElement.dataset.page).toBe("panel");
    window.location.hash = "";
  });

  it("any other page starts on its own hash at once", async () => {
    window.location.hash = "#/collect";
    expect(await startHash(window)).toBe("#/collect");
    expect(document.documentElement.dataset.page).toBeUndefined();
    window.location.hash = "";
  });
});
