// The app in a real Wayland session (tests/e2e/wayland-desktop: KWin headless with the portal and
// its KDE backend): its tray icon is a StatusNotifierItem, its shortcuts are registered through the
// GlobalShortcuts portal and a key press injected into KWin opens the overlay, which shows the
// Screenshot portal's picture; a drag over known text puts it on the Wayland clipboard; `vantu
// --capture` and `vantu --collect` reach the running app; a refused screenshot shows the refusal
// card; the documents window opens.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdir, readdir, rename } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { App, binDir, helperDir, run, sleep, waitFor } from "./harness.mjs";

const kLines = ["Quarterly report summary", "Revenue grew twelve percent"];
// The text window covers the display; its lines sit in its top left corner.
const kText = { x: 0, y: 0, w: 1000, h: 240 };
const pictures = process.env.VANTU_E2E_PICTURES;

const input = (...actions) =>
  run(join(helperDir, "vantu-e2e-wayland-input"), actions.map(String));
const clipboard = () => run("wl-paste", ["--no-newline"]).catch(() => "");

/** The address of every page of the app the debugging port lists. */
async function pageAddresses(app) {
  const response = await fetch(`http://127.0.0.1:${app.port}/json/list`);
  return (await response.json())
    .filter((t) => t.type === "page")
    .map((t) => t.url);
}

/** Waits until no page of the app matches. */
async function gone(app, pattern, what) {
  await waitFor(
    what,
    async () => !(await pageAddresses(app)).some((url) => pattern.test(url)),
  );
}

/** Whether the overlay page shows: full size, visible, focused. */
async function overlayShown(page) {
  return page.evaluate(`({
    size: [window.innerWidth, window.innerHeight],
    visible: document.visibilityState,
    focused: document.hasFocus(),
  })`);
}

describe("in a Wayland session", () => {
  let app;
  let text;
  before(async () => {
    text = spawn(
      join(helperDir, "vantu-e2e-text-window"),
      ["--fullscreen", 0, 0, 1440, 900, ...kLines],
      {
        stdio: ["ignore", "pipe", "ignore"],
      },
    );
    let out = "";
    text.stdout.on("data", (d) => (out += d));
    await waitFor("the text window", () => out.includes("shown"));
    await sleep(500); // let it paint
    app = await App.start({ model: true, env: { QT_QPA_PLATFORM: "wayland" } });
  });
  after(async () => {
    await app?.stop();
    text?.kill();
  });

  it("shows its tray icon as a StatusNotifierItem", async () => {
    const bus = (...args) => run("gdbus", ["call", "--session", ...args]);
    const items = await waitFor("the tray icon", async () => {
      const answer = await bus(
        "--dest",
        "org.kde.StatusNotifierWatcher",
        "--object-path",
        "/StatusNotifierWatcher",
        "--method",
        "org.freedesktop.DBus.Properties.Get",
        "org.kde.StatusNotifierWatcher",
        "RegisteredStatusNotifierItems",
      );
      const found = [...answer.matchAll(/'([^']+)'/g)].map((m) => m[1]);
      return found.length ? found : null;
    });
    assert.equal(items.length, 1);
    const tooltip = await bus(
      "--dest",
      items[0],
      "--object-path",
      "/StatusNotifierItem",
      "--method",
      "org.freedesktop.DBus.Properties.Get",
      "org.kde.StatusNotifierItem",
      "ToolTip",
    );
    assert.match(tooltip, /'Vantu'/);
  });

  it("opens the overlay on the shortcut it registered through the portal, with the portal's picture", async () => {
    // The portal binds the shortcuts shortly after start; a press before that does nothing.
    const page = await waitFor(
      "the shortcut to open an overlay",
      async () => {
        await input("key", "ctrl+shift+g");
        return app.page(/#\/overlay\?mode=single$/, { timeout: 2000 });
      },
      { timeout: 30000, interval: 0 },
    );
    await waitFor(
      "the overlay shown full screen with the keyboard",
      async () => {
        const shown = await overlayShown(page);
        return (
          shown.visible === "visible" &&
          shown.focused &&
          shown.size[0] === 1440 &&
          shown.size[1] === 900
        );
      },
    );
    const shot = await page.evaluate(`new Promise((resolve, reject) => {
      const request = new XMLHttpRequest();
      request.open("GET", "screenshot.png");
      request.responseType = "blob";
      request.onload = async () => {
        const bitmap = await createImageBitmap(request.response);
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.drawImage(bitmap, 0, 0);
        const pixel = (x, y) => Array.from(context.getImageData(x, y, 1, 1).data);
        resolve({ size: [bitmap.width, bitmap.height], paper: pixel(1200, 700) });
      };
      request.onerror = () => reject(new Error("the screenshot request failed"));
      request.send();
    })`);
    assert.deepEqual(shot, { size: [1440, 900], paper: [255, 255, 255, 255] });
    assert.deepEqual(
      await readdir(pictures),
      [],
      "the portal's file is deleted at once",
    );
    page.close();
  });

  it("puts the text of a drag over known text on the Wayland clipboard and shows the panel", async () => {
    await input(
      "drag",
      kText.x + 4,
      kText.y + 4,
      kText.x + kText.w,
      kText.y + kText.h,
    );
    const copied = await waitFor(
      "the capture on the clipboard",
      async () => {
        const now = await clipboard();
        return kLines.every((line) => now.includes(line)) ? now : null;
      },
      { timeout: 60000 },
    );
    assert.match(copied, /Quarterly report summary/);
    await waitFor("the result panel", async () =>
      (await pageAddresses(app)).some((url) => /#\/panel\?id=\d+$/.test(url)),
    );
    await gone(
      app,
      /#\/overlay\?mode=single$/,
      "the overlay to give way to the panel",
    );
    // A window closed by its own page may go before the answer: another page closes it.
    const main = await app.openMainPage();
    await main.call("close_window", { label: "panel" });
    await main.call("close_window", { label: "main" });
    main.close();
  });

  it("starts a capture when vantu --capture asks the running app, and Escape closes it", async () => {
    const second = await run(join(binDir, "vantu"), ["--capture"], {
      env: app.env,
    }).then(
      () => 0,
      (error) => error,
    );
    assert.equal(second, 0);
    const page = await app.page(/#\/overlay\?mode=single$/);
    await waitFor(
      "the overlay with the keyboard",
      async () => (await overlayShown(page)).focused,
    );
    await waitFor("the overlay's select state", () =>
      page.evaluate(`Boolean(document.querySelector("[role=application]"))`),
    );
    await input("key", "escape");
    await gone(app, /#\/overlay/, "the overlay to close on Escape");
    page.close();
  });

  it("collects an area in a session that vantu --collect starts", async () => {
    const main = await app.openMainPage();
    await run(join(binDir, "vantu"), ["--collect"], { env: app.env });
    const collect = await app.page(/#\/collect$/);
    await waitFor("the collect session's overlay", async () =>
      (await pageAddresses(app)).some((url) =>
        /#\/overlay\?mode=collect$/.test(url),
      ),
    );
    await sleep(300);
    await input(
      "drag",
      kText.x + 4,
      kText.y + 4,
      kText.x + kText.w,
      kText.y + kText.h,
    );
    await waitFor(
      "the area in the collect window",
      async () =>
        (await collect.evaluate("document.body.innerText")).includes(
          "Quarterly report summary",
        ),
      { timeout: 60000 },
    );
    await main.call("close_window", { label: "collect" });
    await main.call("close_window", { label: "main" });
    collect.close();
    main.close();
  });

  it("opens the documents window", async () => {
    const main = await app.openMainPage();
    assert.deepEqual(await main.call("open_documents"), {
      ok: true,
      value: null,
    });
    const documents = await app.page(/#\/documents$/);
    await waitFor("the drop area", () =>
      documents.evaluate(`Boolean(document.querySelector(".drop-button"))`),
    );
    await main.call("close_window", { label: "documents" });
    await main.call("close_window", { label: "main" });
    documents.close();
    main.close();
  });

  it("shows the refusal card when the desktop refuses the screenshot", async () => {
    // KDE's portal cannot save its picture without the picture folder, and refuses the request.
    const away = `${pictures}.away`;
    await rename(pictures, away);
    try {
      await run(join(binDir, "vantu"), ["--capture"], { env: app.env });
      const page = await app.page(/#\/overlay\?mode=single&denied=1$/);
      assert.match(await page.text(".state-card"), /Allow Screen Capture/);
      await input("key", "escape");
      await gone(app, /#\/overlay/, "the refusal overlay to close on Escape");
      page.close();
    } finally {
      await rename(away, pictures).catch(() =>
        mkdir(pictures, { recursive: true }),
      );
    }
  });
});
