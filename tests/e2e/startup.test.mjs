// The app at rest and its life cycle: nothing but a tray icon at start, a second start handing over
// to the first, the main window hidden on close and brought back by open_main with a "navigate"
// event, the process surviving its last window, and "Quit Vantu" ending it with status 0; a start
// with --capture, first or later, beginning a capture.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { App, click, closeWindow, key, sleep, trayIcons, waitFor } from "./harness.mjs";

describe("first start", () => {
  it("opens the first-run setup in the main window", async () => {
    const app = await App.start({ firstRun: true });
    try {
      await app.trayIcon();
      const main = await app.window("Vantu");
      assert.deepEqual([main.width, main.height], [1000, 680]);
      const page = await app.page(/#\/main\/welcome$/);
      try {
        assert.equal(await page.text("h1"), "Welcome to Vantu");
      } finally {
        page.close();
      }
    } finally {
      await app.stop();
    }
  });
});

describe("vantu --capture", () => {
  it("begins a capture in the running app, as the desktop entry's action asks", async () => {
    const app = await App.start();
    try {
      await app.trayIcon();
      const second = await app.startAgain(["--capture"]);
      assert.deepEqual(second, { code: 0, signal: null });
      await app.window("Vantu capture");
      await key("Escape");
      await waitFor("the overlay to close", async () => (await app.visibleWindows()).length === 0);
      const refused = await app.startAgain(["--capture", "--collect"]);
      assert.deepEqual(refused, { code: 2, signal: null });
    } finally {
      await app.stop();
    }
  });
});

describe("start-up and life cycle", () => {
  let app;
  before(async () => {
    app = await App.start();
  });
  after(async () => {
    await app?.stop();
  });

  it("shows nothing but a tray icon at start", async () => {
    const icon = await app.trayIcon();
    assert.ok(icon.width >= 16 && icon.height >= 16, `tray icon of ${icon.width}x${icon.height}`);
    await sleep(1500); // anything that opens at start has had its time
    assert.deepEqual(await app.visibleWindows(), []);
    assert.equal(app.exited, false);
  });

  it("hands a second start over to the running app, which opens the main window", async () => {
    const second = await app.startAgain();
    assert.deepEqual(second, { code: 0, signal: null });
    const main = await app.window("Vantu");
    assert.deepEqual([main.width, main.height], [1000, 680]);
    const page = await app.page(/#\/main\//);
    try {
      assert.equal(await page.text("h1"), "Captures");
    } finally {
      page.close();
    }
  });

  it("hides the main window on close and open_main brings the same page back with navigate", async () => {
    const main = await app.page(/#\/main\//);
    let overlay;
    try {
      await main.keepChannel();
      await main.evaluate("window.__e2eSamePage = true");
      await closeWindow((await app.window("Vantu")).id);
      await waitFor("the main window to hide", async () =>
        (await app.visibleWindows()).every((w) => w.name !== "Vantu"),
      );

      await app.openOverlay(700, 450);
      overlay = await app.page(/#\/overlay\?/);
      await overlay.keepChannel();
      const route = "settings?error=Shortcut%20taken";
      assert.deepEqual(await overlay.call("open_main", { route }), { ok: true, value: null });

      await app.window("Vantu");
      assert.equal(await main.evaluate("window.__e2eSamePage === true"), true, "the page was reloaded");
      assert.deepEqual(
        (await main.events()).filter(([name]) => name === "navigate"),
        [["navigate", route]],
      );
      await waitFor("the settings page", async () => (await main.text("h1")) === "Settings");
      assert.equal(await main.text("[role=alert]"), "Shortcut taken");
    } finally {
      main.close();
      overlay?.close();
    }
  });

  it("keeps running with its tray icon after every window is closed", async () => {
    const open = await app.visibleWindows();
    assert.ok(open.length > 0, "a window should be open before closing them all");
    for (const window of open) await closeWindow(window.id);
    await waitFor("every window to close", async () => (await app.visibleWindows()).length === 0);
    await sleep(1500);
    assert.equal(app.exited, false, `vantu ended:\n${app.output}`);
    assert.equal((await trayIcons(app.pid)).length, 1);
  });

  it("ends with status 0 on Quit Vantu, also while a window is open", async () => {
    assert.deepEqual(await app.startAgain(), { code: 0, signal: null });
    await app.window("Vantu");
    const icon = await app.trayIcon();
    const known = new Set((await app.visibleWindows()).map((w) => w.id));
    await click(icon.x + Math.floor(icon.width / 2), icon.y + Math.floor(icon.height / 2));
    const menu = await waitFor("the tray menu", async () =>
      (await app.visibleWindows()).find((w) => !known.has(w.id)),
    );
    // "Quit Vantu" is the last item of the menu.
    await click(menu.x + Math.floor(menu.width / 2), menu.y + menu.height - 12);
    const ended = await Promise.race([app.exit, sleep(10000).then(() => "still running")]);
    assert.deepEqual(ended, { code: 0, signal: null });
  });
});
